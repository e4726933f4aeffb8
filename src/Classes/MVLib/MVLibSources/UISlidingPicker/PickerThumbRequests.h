#pragma once
#include <cstddef>
#include <optional>
#include <vector>

// The thumbnail requests of a picker: at most `maxOutstanding` sent and not yet answered, the rest waiting in
// line. A request marked first goes to the front of the line (the most recent first request is sent next).
// Main thread only.
class PickerThumbRequests {
public:
    explicit PickerThumbRequests(size_t maxOutstanding) : m_maxOutstanding(maxOutstanding) {}

    size_t maxOutstanding() const { return m_maxOutstanding; }
    void setMaxOutstanding(size_t count) { m_maxOutstanding = count; }
    bool isOutstanding(int index) const;
    bool isWaiting(int index) const;
    const std::vector<int>& outstanding() const { return m_outstanding; }
    const std::vector<int>& waiting() const { return m_waiting; }

    // True when the request is to be sent now (it is outstanding from here on); else it waits, or was already
    // outstanding.
    bool add(int index, bool first);
    // The answer came (or the request ended without one).
    void answered(int index);
    // The next waiting request when there is room for it; it is outstanding from here on.
    std::optional<int> next();
    void dropWaiting(int index);
    void clearWaiting() { m_waiting.clear(); }
    void clear();

private:
    size_t m_maxOutstanding;
    std::vector<int> m_outstanding;
    std::vector<int> m_waiting;   // the front is sent next
};
