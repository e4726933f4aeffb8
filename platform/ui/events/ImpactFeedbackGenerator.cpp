#include "platform/ui/events/ImpactFeedbackGenerator.h"

namespace ui {

namespace {

std::vector<FeedbackStyle>& played()
{
    static std::vector<FeedbackStyle> impacts;
    return impacts;
}

}

void ImpactFeedbackGenerator::impactOccurred()
{
    played().push_back(m_style);
    // The motor rests again after an impact: the next one is readied anew.
    m_prepared = false;
}

const std::vector<FeedbackStyle>& ImpactFeedbackGenerator::playedImpacts() { return played(); }

void ImpactFeedbackGenerator::clearPlayedImpacts() { played().clear(); }

}
