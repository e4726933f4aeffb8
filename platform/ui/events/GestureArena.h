#pragma once
#include <memory>

namespace ui {

class GestureRecognizer;

// The recognisers taking part in the gestures under way (inside this library: windows feed it touches).
class GestureArena {
public:
    static void join(const std::shared_ptr<GestureRecognizer>& recognizer);
    static bool isTakingPart(const GestureRecognizer& recognizer);
    // Makes every other recogniser that is still possible fail, unless a delegate lets both recognise.
    static void preventOthers(GestureRecognizer& winner);
    // Whether another recogniser of the gesture has recognised and does not share it with `recognizer`.
    static bool anotherHasRecognised(GestureRecognizer& recognizer);
    // Settles the recognisers that waited for `failed`, and fails those that waited for `recognised`.
    static void requirementFailed(GestureRecognizer& failed);
    static void requirementRecognised(GestureRecognizer& recognised);
    // Recognisers that have finished and hold no touches go back to possible and leave.
    static void resetFinished();

private:
    // Whether a delegate lets the two recognise together.
    static bool together(GestureRecognizer& a, GestureRecognizer& b);
};

}
