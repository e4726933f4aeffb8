#pragma once
#include <cstddef>
#include <vector>

namespace ui {

enum class FeedbackStyle { Light = 0, Medium = 1, Heavy = 2, Soft = 3, Rigid = 4 };

// A tap felt in the hand. The device plays each impact once; here the impacts played are kept, in order, for
// whoever wants to know what the hand felt. prepare readies the motor so that the next impact is not late.
// Main thread.
class ImpactFeedbackGenerator {
public:
    explicit ImpactFeedbackGenerator(FeedbackStyle style) : m_style(style) {}

    FeedbackStyle style() const { return m_style; }
    void prepare() { m_prepared = true; }
    bool isPrepared() const { return m_prepared; }
    void impactOccurred();

    // The impacts played since the process started (or since the last clear), oldest first.
    static const std::vector<FeedbackStyle>& playedImpacts();
    static void clearPlayedImpacts();

private:
    FeedbackStyle m_style;
    bool m_prepared = false;
};

}
