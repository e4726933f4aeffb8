#pragma once
#include <memory>

#include "platform/foundation/Geometry.h"

namespace ui {
class View;
}

// A table of a Turbo burst's frame thumbnails that the review screen can hold (built apart and plugged in with
// ReviewImages::setTurboTable). The screen places it on every appearance and rotation and stops its loading when
// it goes off screen.
class ReviewTurboTable {
public:
    virtual ~ReviewTurboTable() = default;
    // Null while the table has not been made.
    virtual std::shared_ptr<ui::View> tableView() = 0;
    virtual void setShouldStopLoadingCells(bool stop) = 0;
};
