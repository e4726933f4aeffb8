/*
 * Builds the cairo scaled fonts behind Font. Each name is mapped through the font table to a file,
 * that file's face is made once and cached for the life of the process, and a scaled font is
 * created at the point size with shared unhinted options. The scaled font is held by a shared
 * pointer whose deleter destroys it, so copies of a Font share it. Metrics and widths are read
 * from that scaled font on each call.
 */
#include "platform/graphics/Font.h"

#include <map>
#include <mutex>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "platform/graphics/FontTable.h"

namespace {

// One cairo face per font file for the life of the process; cairo loads the FreeType face itself and locks it.
cairo_font_face_t* faceForFile(const std::string& file)
{
    static std::mutex mutex;
    // Faces are never released, and the map grows by one entry per distinct file.
    static std::map<std::string, cairo_font_face_t*> faces;
    std::lock_guard lock(mutex);
    auto it = faces.find(file);
    if (it != faces.end())
        return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    // Index 0 selects the first face in the file.
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    faces[file] = face;
    return face;
}

cairo_font_options_t* unhintedOptions()
{
    // Created once and never destroyed; hinting is off for both outlines and metrics, and
    // antialiasing is gray.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    return options;
}

}

// Negative and NaN sizes both become 0.
Font::Font(std::string name, double pointSize) : m_name(std::move(name)), m_pointSize(pointSize > 0 ? pointSize : 0)
{
    cairo_matrix_t size, identity;
    // The font matrix carries the size and the device transform stays identity, so metrics come
    // out in points.
    cairo_matrix_init_scale(&size, m_pointSize, m_pointSize);
    cairo_matrix_init_identity(&identity);
    cairo_font_face_t* face = faceForFile(fonttable::fontFileForName(m_name).string());
    m_scaledFont.reset(cairo_scaled_font_create(face, &size, &identity, unhintedOptions()), cairo_scaled_font_destroy);
}

Font Font::named(const std::string& name, double pointSize) { return Font(name, pointSize); }
Font Font::systemFont(double pointSize) { return Font(fonttable::kSystemFont, pointSize); }
Font Font::boldSystemFont(double pointSize) { return Font(fonttable::kBoldSystemFont, pointSize); }

double Font::ascender() const
{
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(m_scaledFont.get(), &extents);
    return extents.ascent;
}

double Font::descender() const
{
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(m_scaledFont.get(), &extents);
    // cairo reports descent as a positive distance below the baseline, so it is negated here.
    return -extents.descent;
}

// Ascent plus descent, both taken as positive distances.
double Font::lineHeight() const { return ascender() - descender(); }

double Font::widthOfText(const std::string& text) const
{
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(m_scaledFont.get(), text.c_str(), &extents);
    // The pen advance, not the inked width.
    return extents.x_advance;
}

cairo_font_face_t* Font::cairoFace() const { return cairo_scaled_font_get_font_face(m_scaledFont.get()); }
cairo_scaled_font_t* Font::cairoScaledFont() const { return m_scaledFont.get(); }
