/*
 * Draws into an uncleared cairo image surface of the context's pixel size, with cairo's matrix
 * scaled so user space starts out in points. Colours, global alpha, interpolation and a clip flag
 * live in DrawState beside cairo's own state, and saveState and restoreState push and pop both
 * together. m_blank records that the surface memory is still as allocated: every drawing call
 * first runs clearIfBlank, unless it will overwrite every pixel it leaves visible. Pictures take a
 * direct pixel copy when they land on whole device pixels and nothing underneath can show;
 * otherwise they are painted through a transformed cairo pattern.
 */
#include "platform/graphics/BitmapContext.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <cairo.h>

#include "platform/graphics/BitmapResampler.h"
#include "platform/graphics/CairoPixels.h"

namespace {

cairo_matrix_t cairoMatrix(const AffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// True within a millionth of an integer, so device coordinates that picked up floating-point error
// still count as pixel-aligned.
bool isWhole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

cairo_filter_t cairoFilter(InterpolationQuality quality)
{
    switch (quality) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low: return CAIRO_FILTER_BILINEAR;
    case InterpolationQuality::High: return CAIRO_FILTER_GOOD;
    }
    // Reached only by a value outside the three listed cases.
    return CAIRO_FILTER_GOOD;
}

}

BitmapContext::BitmapContext(Size size, bool opaque, double scale) : m_size(size), m_scale(scale > 0 ? scale : 1)
{
    // The tiny subtraction stops a product a hair over a whole number from adding a pixel, while a
    // real fraction still rounds up: 10.5 points at scale 2 gives 21 pixels, and 10.25 at scale 2
    // gives ceil(20.5) = 21.
    m_pixelWidth = std::max(0, int(std::ceil(size.width * m_scale - 1e-9)));
    m_pixelHeight = std::max(0, int(std::ceil(size.height * m_scale - 1e-9)));
    m_surface = createUnclearedSurface(m_pixelWidth, m_pixelHeight, opaque);
    m_cairo = cairo_create(m_surface);
    // Puts the point-to-pixel scale under every later user transform; currentTransform takes it
    // back out.
    cairo_scale(m_cairo, m_scale, m_scale);
}

BitmapContext::~BitmapContext()
{
    // The cairo context goes first, since it holds its own reference to the surface.
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

void BitmapContext::clearIfBlank() const
{
    if (!m_blank)
        return;
    m_blank = false;
    // A failed surface has no memory to clear; the flag is still dropped so the check is not
    // repeated.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        return;
    // Flush before writing the memory directly, and mark it dirty after, so cairo neither loses
    // pending work nor keeps stale cached data.
    cairo_surface_flush(m_surface);
    if (unsigned char* data = cairo_image_surface_get_data(m_surface))
        std::memset(data, 0, size_t(cairo_image_surface_get_stride(m_surface)) * size_t(m_pixelHeight));
    cairo_surface_mark_dirty(m_surface);
}

bool BitmapContext::drawsOnBlank() const
{
    const cairo_operator_t op = cairo_get_operator(m_cairo);
    // Global alpha below one, a clip, or any other operator would blend with or keep pixels that
    // are still uninitialised.
    return m_blank && m_state.alpha >= 1 && !m_state.clipped
        && (op == CAIRO_OPERATOR_OVER || op == CAIRO_OPERATOR_SOURCE)
        && cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
}

bool BitmapContext::coversSurface(const Rect& rect) const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cairo, &m);
    // Only an axis-aligned matrix is checked; with rotation or skew the answer is simply no.
    if (m.xy != 0 || m.yx != 0)
        return false;
    const double x0 = m.xx * rect.minX() + m.x0, x1 = m.xx * rect.maxX() + m.x0;
    const double y0 = m.yy * rect.minY() + m.y0, y1 = m.yy * rect.maxY() + m.y0;
    // Min and max accept flipped axes. Example: a 200x100 pixel surface at scale 2 with no user
    // transform, rect (0, 0, 100, 50) maps to 0..200 by 0..100 and covers it.
    return std::min(x0, x1) <= 0 && std::max(x0, x1) >= m_pixelWidth && std::min(y0, y1) <= 0
        && std::max(y0, y1) >= m_pixelHeight;
}

void BitmapContext::writePixels(const Bitmap& shown, int x, int y)
{
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(m_surface));
    // The copy is cut to the part of the picture that lies inside the surface; a position off the
    // left or top starts reading the picture partway in.
    const int left = std::max(0, x), right = std::min(m_pixelWidth, x + shown.width);
    const int top = std::max(0, y), bottom = std::min(m_pixelHeight, y + shown.height);
    for (int row = top; row < bottom; ++row) {
        const uint8_t* in = shown.pixel(left - x, row - y);
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * stride);
        for (int column = left; column < right; ++column, in += 4)
            out[column] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    cairo_surface_mark_dirty(m_surface);
}

void BitmapContext::saveState()
{
    cairo_save(m_cairo);
    // Pushed alongside cairo_save so the two stacks stay the same depth.
    m_savedStates.push_back(m_state);
}

void BitmapContext::restoreState()
{
    // An unmatched restore is ignored on both sides, which keeps cairo's stack and m_savedStates
    // in step.
    if (m_savedStates.empty())
        return;
    cairo_restore(m_cairo);
    m_state = m_savedStates.back();
    m_savedStates.pop_back();
}

void BitmapContext::translate(double dx, double dy) { cairo_translate(m_cairo, dx, dy); }
void BitmapContext::scaleBy(double sx, double sy) { cairo_scale(m_cairo, sx, sy); }
void BitmapContext::rotate(double radians) { cairo_rotate(m_cairo, radians); }

void BitmapContext::concatTransform(const AffineTransform& transform)
{
    cairo_matrix_t m = cairoMatrix(transform);
    cairo_transform(m_cairo, &m);
}

AffineTransform BitmapContext::currentTransform() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cairo, &m);
    // Strips the constructor's pixel scale so the result maps user space to points, not device
    // pixels.
    return AffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}.concat(AffineTransform::scale(1 / m_scale, 1 / m_scale));
}

// Kept outside cairo and applied per colour, gradient or picture paint.
void BitmapContext::setAlpha(double alpha) { m_state.alpha = std::clamp(alpha, 0.0, 1.0); }

void BitmapContext::setBlendMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER); break;
    case BlendMode::Copy: cairo_set_operator(m_cairo, CAIRO_OPERATOR_SOURCE); break;
    case BlendMode::Clear: cairo_set_operator(m_cairo, CAIRO_OPERATOR_CLEAR); break;
    case BlendMode::Multiply: cairo_set_operator(m_cairo, CAIRO_OPERATOR_MULTIPLY); break;
    }
}

void BitmapContext::setLineWidth(double width) { cairo_set_line_width(m_cairo, width); }

void BitmapContext::setLineCap(LineCap cap)
{
    cairo_set_line_cap(m_cairo,
                       cap == LineCap::Round        ? CAIRO_LINE_CAP_ROUND
                           : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                    : CAIRO_LINE_CAP_BUTT);
}

void BitmapContext::setLineJoin(LineJoin join)
{
    cairo_set_line_join(m_cairo,
                        join == LineJoin::Round       ? CAIRO_LINE_JOIN_ROUND
                            : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                      : CAIRO_LINE_JOIN_MITER);
}

void BitmapContext::setLineDash(double phase, const std::vector<double>& lengths)
{
    cairo_set_dash(m_cairo, lengths.data(), int(lengths.size()), phase);
}

void BitmapContext::beginPath() { cairo_new_path(m_cairo); }
void BitmapContext::moveTo(Point p) { cairo_move_to(m_cairo, p.x, p.y); }
void BitmapContext::lineTo(Point p) { cairo_line_to(m_cairo, p.x, p.y); }

void BitmapContext::curveTo(Point c1, Point c2, Point end)
{
    cairo_curve_to(m_cairo, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void BitmapContext::addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise)
{
    // Angles grow clockwise on screen (y down), as in cairo.
    if (clockwise)
        cairo_arc(m_cairo, centre.x, centre.y, radius, startAngle, endAngle);
    else
        cairo_arc_negative(m_cairo, centre.x, centre.y, radius, startAngle, endAngle);
}

void BitmapContext::addRect(const Rect& rect)
{
    cairo_rectangle(m_cairo, rect.x(), rect.y(), rect.width(), rect.height());
}

void BitmapContext::addRoundedRect(const Rect& r, double radius)
{
    Rect rect = r.standardized();
    // The radius can be at most half the shorter side: a 40x10 rect with radius 8 gets radius 5.
    // Zero or negative falls back to a plain rect.
    radius = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (radius <= 0) {
        addRect(rect);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // A new sub-path keeps the first arc from being joined by a line to whatever point the path
    // ended at.
    cairo_new_sub_path(m_cairo);
    // Corners are traced clockwise on screen from the top right, each arc a quarter turn; cairo
    // joins consecutive arcs with straight edges.
    cairo_arc(m_cairo, rect.maxX() - radius, rect.minY() + radius, radius, -quarter, 0);
    cairo_arc(m_cairo, rect.maxX() - radius, rect.maxY() - radius, radius, 0, quarter);
    cairo_arc(m_cairo, rect.minX() + radius, rect.maxY() - radius, radius, quarter, 2 * quarter);
    cairo_arc(m_cairo, rect.minX() + radius, rect.minY() + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(m_cairo);
}

void BitmapContext::addEllipseInRect(const Rect& r)
{
    Rect rect = r.standardized();
    // An empty rect adds nothing, which also avoids a zero scale in the matrix below.
    if (rect.isEmpty())
        return;
    cairo_save(m_cairo);
    cairo_translate(m_cairo, rect.midX(), rect.midY());
    cairo_scale(m_cairo, rect.width() / 2, rect.height() / 2);
    cairo_new_sub_path(m_cairo);
    cairo_arc(m_cairo, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(m_cairo);
    // The matrix is undone but the path stays, since cairo stores path points already transformed;
    // the unit circle thus remains an ellipse filling the rect.
    cairo_restore(m_cairo);
}

void BitmapContext::closePath() { cairo_close_path(m_cairo); }

void BitmapContext::applyColor(Color color)
{
    // Global alpha multiplies the colour's own alpha: 0.5 alpha colour at global alpha 0.5 paints
    // at 0.25.
    cairo_set_source_rgba(m_cairo, color.red, color.green, color.blue, color.alpha * m_state.alpha);
}

void BitmapContext::fillPath(FillRule rule)
{
    // The fill and stroke calls clear a blank surface first, since they blend with what lies under
    // them.
    clearIfBlank();
    applyColor(m_state.fill);
    cairo_set_fill_rule(m_cairo, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cairo);
}

void BitmapContext::strokePath()
{
    clearIfBlank();
    applyColor(m_state.stroke);
    cairo_stroke(m_cairo);
}

void BitmapContext::clip(FillRule rule)
{
    // Marked so drawsOnBlank stops taking the direct copy path; the flag returns to its saved
    // value on restoreState.
    m_state.clipped = true;
    cairo_set_fill_rule(m_cairo, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_cairo);
}

void BitmapContext::fillRect(const Rect& rect)
{
    beginPath();
    addRect(rect);
    fillPath();
}

void BitmapContext::strokeRect(const Rect& rect)
{
    beginPath();
    addRect(rect);
    strokePath();
}

void BitmapContext::clearRect(const Rect& rect)
{
    clearIfBlank();
    // The clear operator is set only between save and restore, leaving the caller's blend mode in
    // place.
    cairo_save(m_cairo);
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(m_cairo);
    addRect(rect);
    cairo_fill(m_cairo);
    cairo_restore(m_cairo);
}

void BitmapContext::clipToRect(const Rect& rect)
{
    beginPath();
    addRect(rect);
    clip();
}

void BitmapContext::paintSource()
{
    // Painting covers the whole current clip; below full alpha the source is faded as a whole.
    if (m_state.alpha >= 1)
        cairo_paint(m_cairo);
    else
        cairo_paint_with_alpha(m_cairo, m_state.alpha);
}

void BitmapContext::paintGradient(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops)
{
    for (const GradientStop& stop : stops)
        cairo_pattern_add_color_stop_rgba(pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue,
                                          stop.color.alpha);
    // Pad extension continues the first and last stop colours past the ends of the gradient.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    clearIfBlank();
    // The save keeps the gradient from staying as the cairo source after this call; the pattern is
    // then released, as the caller hands it over.
    cairo_save(m_cairo);
    cairo_set_source(m_cairo, pattern);
    paintSource();
    cairo_restore(m_cairo);
    cairo_pattern_destroy(pattern);
}

void BitmapContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end)
{
    paintGradient(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), stops);
}

void BitmapContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCentre, double startRadius,
                                       Point endCentre, double endRadius)
{
    paintGradient(
        cairo_pattern_create_radial(startCentre.x, startCentre.y, startRadius, endCentre.x, endCentre.y, endRadius),
        stops);
}

// When the rectangle lands on whole device pixels with no turn, the picture is resized with our own filter
// and turned by an exact shuffle, then copied in place: sharper and faster than sampling through a transform.
bool BitmapContext::drawAlignedImage(const Bitmap& stored, ImageOrientation orientation, const Rect& rect)
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cairo, &m);
    // Only positive, unturned scaling can place picture pixels one to one on device pixels.
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0)
        return false;
    double x = m.xx * rect.x() + m.x0, y = m.yy * rect.y() + m.y0;
    double w = m.xx * rect.width(), h = m.yy * rect.height();
    // Example: scale 2, rect (10.5, 0, 50, 25) gives device x 21, width 100, height 50, all whole,
    // so the copy can be used.
    if (!isWhole(x) || !isWhole(y) || !isWhole(w) || !isWhole(h) || std::lround(w) <= 0 || std::lround(h) <= 0)
        return false;
    int width = int(std::lround(w)), height = int(std::lround(h));
    bool swaps = orientationSwapsAxes(orientation);
    // A turned picture is stored with its sides swapped: shown 100x50 under a quarter turn needs
    // stored pixels 50x100.
    int storedWidth = swaps ? height : width, storedHeight = swaps ? width : height;
    bool resizes = storedWidth != stored.width || storedHeight != stored.height;
    // Resizing here always uses the Lanczos resampler, so lower qualities are left to cairo's own
    // filter.
    if (resizes && m_state.interpolation != InterpolationQuality::High)
        return false;
    // The stored pixels are read in place unless they have to be resized or turned: a full-size copy costs a
    // fresh, zero-filled buffer and a pass over it.
    Bitmap made;
    const Bitmap* shown = &stored;
    if (resizes) {
        made = resampleBitmap(stored, storedWidth, storedHeight);
        shown = &made;
    }
    if (orientation != ImageOrientation::Up) {
        // The turned bitmap is built whole before it replaces made, so reading from made as the
        // source is fine.
        made = bitmapApplyingOrientation(*shown, orientation);
        shown = &made;
    }
    const int left = int(std::lround(x)), top = int(std::lround(y));
    if (drawsOnBlank()) {
        // Drawn over cleared pixels the picture comes out as it is: copied straight in, with no surface of
        // its own to paint from.
        if (left > 0 || top > 0 || left + width < m_pixelWidth || top + height < m_pixelHeight)
            clearIfBlank();
        m_blank = false;
        writePixels(*shown, left, top);
        return true;
    }
    clearIfBlank();
    cairo_surface_t* surface = createCairoSurface(*shown);
    cairo_save(m_cairo);
    // An identity matrix makes left and top device pixels; nearest sampling copies each pixel
    // since source and destination line up.
    cairo_identity_matrix(m_cairo);
    cairo_set_source_surface(m_cairo, surface, left, top);
    cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_NEAREST);
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, left, top, width, height);
    // The clip holds the paint to the picture's rectangle of device pixels.
    cairo_clip(m_cairo);
    paintSource();
    cairo_restore(m_cairo);
    cairo_surface_destroy(surface);
    return true;
}

Result<void> BitmapContext::drawImage(const Image& image, const Rect& r)
{
    Rect rect = r.standardized();
    // An empty rectangle draws nothing and counts as success.
    if (rect.isEmpty())
        return {};
    auto bitmap = image.bitmap();
    if (!bitmap)
        return bitmap.error();
    const Bitmap& stored = **bitmap;
    if (stored.isEmpty() || drawAlignedImage(stored, image.orientation(), rect))
        return {};

    bool swaps = orientationSwapsAxes(image.orientation());
    double shownWidth = swaps ? stored.height : stored.width, shownHeight = swaps ? stored.width : stored.height;
    // Maps user space to stored pixels: shift to the rect's origin, scale to the shown size, then
    // undo the orientation. Example: rect (10, 20, 200, 100), stored 100x50 upright: user point
    // (110, 70) reads stored pixel (50, 25).
    AffineTransform userToPattern =
        AffineTransform::translation(-rect.x(), -rect.y())
            .concat(AffineTransform::scale(shownWidth / rect.width(), shownHeight / rect.height()))
            .concat(displayToStoredTransform(image.orientation(), stored.width, stored.height));
    cairo_surface_t* surface = createCairoSurface(stored);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t matrix = cairoMatrix(userToPattern);
    cairo_pattern_set_matrix(pattern, &matrix);
    // Pad keeps pixels along the rect's border from filtering in transparency beyond the picture's
    // edge.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, cairoFilter(m_state.interpolation));
    // A picture that covers every pixel of a blank surface replaces them: copied, it needs no clear first.
    const bool replaces = drawsOnBlank() && coversSurface(rect);
    if (!replaces)
        clearIfBlank();
    m_blank = false;
    cairo_save(m_cairo);
    if (replaces)
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(m_cairo, pattern);
    cairo_new_path(m_cairo);
    addRect(rect);
    cairo_clip(m_cairo);
    paintSource();
    cairo_restore(m_cairo);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
    return {};
}

void BitmapContext::drawText(const std::string& text, const Rect& rect, const Font& font, Color color,
                             TextAlignment alignment, bool wrap)
{
    clearIfBlank();
    // A width of zero is passed when not wrapping, so each line runs at its full length.
    TextLayout layout = TextLayout::make(text, font, wrap ? rect.width() : 0);
    cairo_save(m_cairo);
    cairo_set_scaled_font(m_cairo, font.cairoScaledFont());
    applyColor(color);
    // The first baseline sits one ascender below the rect's top; each further line moves down by
    // the font's line height.
    double baseline = rect.y() + font.ascender();
    for (const TextLayout::Line& line : layout.lines) {
        double x = rect.x();
        if (alignment == TextAlignment::Center)
            x += (rect.width() - line.width) / 2;
        else if (alignment == TextAlignment::Right)
            x += rect.width() - line.width;
        cairo_move_to(m_cairo, x, baseline);
        cairo_show_text(m_cairo, line.text.c_str());
        baseline += font.lineHeight();
    }
    cairo_restore(m_cairo);
}

Image BitmapContext::makeImage() const
{
    // A zero-pixel context gives an empty Image rather than reading a surface with no rows.
    if (m_pixelWidth == 0 || m_pixelHeight == 0)
        return {};
    // An untouched context gives transparent pixels, never whatever memory the surface was made
    // from.
    clearIfBlank();
    return Image(bitmapFromCairoSurface(m_surface), ImageOrientation::Up, m_scale);
}
