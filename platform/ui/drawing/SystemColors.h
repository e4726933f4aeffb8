/*
 * Inline helpers returning fixed named colours: three given as RGB over 255, two as pure RGB
 * components, and three greys given by white level.
 */
#pragma once
#include "platform/graphics/Color.h"

// The platform's named colours that the screens ask for.
namespace ui {

inline Color systemBlueColor() { return Color::rgba(0, 122.0 / 255, 1); }
inline Color systemRedColor() { return Color::rgba(1, 59.0 / 255, 48.0 / 255); }
inline Color systemGreenColor() { return Color::rgba(52.0 / 255, 199.0 / 255, 89.0 / 255); }
inline Color redColor() { return Color::rgba(1, 0, 0); }
inline Color yellowColor() { return Color::rgba(1, 1, 0); }
inline Color lightGrayColor() { return Color::white(2.0 / 3); }
inline Color grayColor() { return Color::white(0.5); }
inline Color darkGrayColor() { return Color::white(1.0 / 3); }

}
