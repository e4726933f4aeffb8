/*
 * Colours are plain values made by constexpr factories. Equality compares all four components
 * exactly, so two transparent colours with different RGB are not equal.
 */
#pragma once

// A colour in the device RGB space, components from 0 to 1, not premultiplied.
namespace ui {

struct Color {
    // All zero by default, so a default-constructed Color is transparent black, the same as
    // clear().
    double red = 0, green = 0, blue = 0, alpha = 0;

    bool operator==(const Color&) const = default;

    static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // One level on all three channels: white(0.5) equals gray().
    static constexpr Color white(double level, double a = 1) { return {level, level, level, a}; }

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }
    static constexpr Color systemRed() { return {1, 0, 0, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
    // The platform's default tint of system buttons and switches.
    static constexpr Color systemBlue() { return {0, 122.0 / 255, 1, 1}; }

    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Looks only at alpha: any colour with alpha 0 counts as clear, whatever its RGB.
    constexpr bool isClear() const { return alpha <= 0; }
};

}
