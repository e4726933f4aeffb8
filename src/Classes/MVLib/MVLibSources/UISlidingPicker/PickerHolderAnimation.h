#pragma once
#include "platform/ui/View.h"

#include <functional>
#include <memory>

// How both pickers take their holder off screen: type 1 slides it out to the left in 0.5 s, any other type
// fades it out in 0.2 s; `done` follows the animation.
void animatePickerHolderOut(const std::shared_ptr<ui::View>& holder, int animationType, std::function<void(bool)> done);
