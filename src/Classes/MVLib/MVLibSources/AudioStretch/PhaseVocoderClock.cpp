/*
 * Moves the input and output frame centres on by one hop per advance() and derives from them the
 * new input each frame takes and the output it completes; once locate_end fixes the end, the input
 * per hop shrinks to zero.
 */
#include "src/Classes/MVLib/MVLibSources/AudioStretch/PhaseVocoderClock.h"

#include <algorithm>

PhaseVocoderClock::PhaseVocoderClock(const Setup& setup) : m_setup(setup)
{
    // Centres the first frame at minus anal_half, rounded toward zero to a multiple of anal_hop:
    // anal_half 500 and hop 128 give -384.
    m_in_time = -(setup.anal_half / setup.anal_hop) * setup.anal_hop;
    m_out_time = long((setup.tscale / setup.pitch) * float(m_in_time));
    m_in_needed = setup.anal_half + m_in_time + 1;
    m_start_delay = long(float(setup.out_hop + setup.syn_half - m_out_time) / setup.pitch);
}

void PhaseVocoderClock::take_input(long nsamps) { m_in_needed = std::min(m_in_needed, nsamps); }

void PhaseVocoderClock::locate_end()
{
    if (!m_end_pos && m_in_time > 0 && m_in_needed < m_setup.anal_hop)
        m_end_pos = m_in_time + m_setup.anal_half - (m_setup.anal_hop - m_in_needed);
}

bool PhaseVocoderClock::advance()
{
    const Setup& s = m_setup;
    m_in_time += s.anal_hop;
    m_out_time += s.out_hop;
    if (m_end_pos)
        m_in_needed = std::clamp(s.anal_hop + *m_end_pos - m_in_time - s.anal_half, 0L, s.anal_hop);
    else
        m_in_needed = s.anal_hop;
    if (m_out_time > s.syn_half + s.syn_hop)
        m_out_avail = s.syn_hop;
    else if (m_out_time > s.syn_half)
        m_out_avail = m_out_time - s.syn_half;
    else
        m_out_avail = 0;
    m_out_pending = int(float(m_out_avail) / s.pitch);
    return m_out_avail == 0;
}
