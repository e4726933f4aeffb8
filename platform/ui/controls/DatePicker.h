#pragma once
#include "platform/ui/views/Label.h"

#include <memory>

namespace ui {

// A date-and-time wheel: shows the chosen moment (seconds since 1970) in local time.
class DatePicker : public View {
public:
    explicit DatePicker(const Rect& frame = {});
    double date() const { return m_date; }
    void setDate(double secondsSince1970, bool animated = false);
    void layoutSubviews() override;

private:
    std::shared_ptr<Label> m_label;
    double m_date = 0;
};

}
