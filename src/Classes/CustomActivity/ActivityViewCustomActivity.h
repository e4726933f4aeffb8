#pragma once
#include "src/Classes/CustomActivity/ReviewCustomActivity.h"

// The share sheet's "Export as Video": the selection becomes a movie through the export options panel.
class ActivityViewCustomActivity : public ReviewCustomActivity {
public:
    static constexpr char type[] = "com.Tessaro.Zentrix.exportvideo";
    static constexpr char title[] = "Export as Video";

    std::string activityType() const override { return type; }
    std::string activityTitle() const override { return title; }

protected:
    const char* imageName(bool pad) const override { return pad ? "iPadShare.png" : "iPhoneShare.png"; }
    const char* className() const override { return "ActivityViewCustomActivity"; }
    void perform(ReviewActivityDelegate& review) override { review.performExportVideOperations(); }
};
