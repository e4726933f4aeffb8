#pragma once
#include <memory>
#include <string>

#include "platform/foundation/Geometry.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_font_face cairo_font_face_t;

// A font at a point size, by the name the screens use (mapped through the font table to a FreeType face).
// Metrics are unhinted, so text measures the same at every scale. Copies share the face; safe across threads.
class Font {
public:
    static Font named(const std::string& name, double pointSize);
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);

    const std::string& name() const { return m_name; }
    double pointSize() const { return m_pointSize; }
    Font withSize(double pointSize) const { return named(m_name, pointSize); }

    double ascender() const;     // above the baseline, positive
    double descender() const;    // below the baseline, negative
    double lineHeight() const;   // ascender - descender

    // The advance width of one line of UTF-8 text (no line breaks considered).
    double widthOfText(const std::string& text) const;

    cairo_font_face_t* cairoFace() const;
    cairo_scaled_font_t* cairoScaledFont() const;

private:
    Font(std::string name, double pointSize);

    std::string m_name;
    double m_pointSize = 0;
    std::shared_ptr<cairo_scaled_font_t> m_scaledFont;
};
