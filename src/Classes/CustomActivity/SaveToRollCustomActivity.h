#pragma once
#include "src/Classes/CustomActivity/ReviewCustomActivity.h"

// The share sheet's "Save to Camera Roll": the selection goes to the photo library through the review screen's own
// save.
class SaveToRollCustomActivity : public ReviewCustomActivity {
public:
    static constexpr char type[] = "com.Tessaro.Zentrix.savetoroll";
    static constexpr char title[] = "Save to Camera Roll";

    std::string activityType() const override { return type; }
    std::string activityTitle() const override { return title; }

protected:
    const char* imageName(bool pad) const override { return pad ? "savetorollipad.png" : "savetorolliphone.png"; }
    const char* className() const override { return "SaveToRollCustomActivity"; }
    void perform(ReviewActivityDelegate& review) override { review.saveImagesToCameraRoll(); }
};
