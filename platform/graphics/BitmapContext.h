#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

enum class InterpolationQuality { None, Low, High };
enum class BlendMode { Normal, Copy, Clear, Multiply };
enum class FillRule { Winding, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct GradientStop {
    double location = 0;   // 0 to 1
    Color color;
};

// A drawing surface of `size` points at `scale` pixels per point, origin at the top left, y growing down,
// as the platform's image contexts are. Drawing goes through cairo. Not shared between threads.
class BitmapContext {
public:
    BitmapContext(Size size, bool opaque = false, double scale = 1);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }

    // Graphics state.
    void saveState();
    void restoreState();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concatTransform(const AffineTransform& transform);
    AffineTransform currentTransform() const;   // user space to points of the context
    void setInterpolationQuality(InterpolationQuality quality) { m_state.interpolation = quality; }
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setFillColor(Color color) { m_state.fill = color; }
    void setStrokeColor(Color color) { m_state.stroke = color; }
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(double phase, const std::vector<double>& lengths);

    // Paths.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& rect);
    void addRoundedRect(const Rect& rect, double cornerRadius);
    void addEllipseInRect(const Rect& rect);
    void closePath();
    void fillPath(FillRule rule = FillRule::Winding);
    void strokePath();
    void clip(FillRule rule = FillRule::Winding);   // intersects the clip with the path, which it consumes

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void clearRect(const Rect& rect);
    void clipToRect(const Rect& rect);

    // Gradients fill the current clip; the end colours carry on beyond the ends.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCentre, double startRadius,
                            Point endCentre, double endRadius);

    // Draws the picture as shown (its orientation applied) into the rectangle. An image whose pixels cannot be
    // decoded draws nothing and gives the error.
    Result<void> drawImage(const Image& image, const Rect& rect);

    // Text from the rectangle's top, wrapped to its width when `wrap` is set; not clipped to the rectangle.
    void drawText(const std::string& text, const Rect& rect, const Font& font, Color color,
                  TextAlignment alignment = TextAlignment::Left, bool wrap = false);

    // What has been drawn: upright, at the context's scale.
    Image makeImage() const;

private:
    void applyColor(Color color);
    void paintSource();
    void paintGradient(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops);   // takes the pattern
    bool drawAlignedImage(const Bitmap& stored, ImageOrientation orientation, const Rect& rect);
    // The surface's memory is not cleared when it is made, since a picture drawn over all of it (the usual
    // first drawing) hides what was there: anything else clears it first.
    void clearIfBlank() const;
    // Nothing drawn yet, and the next drawing replaces what it covers (full alpha, no clip, normal or copy).
    bool drawsOnBlank() const;
    // The rectangle (user space) holds every device pixel of the surface whole.
    bool coversSurface(const Rect& rect) const;
    // Copies the picture's pixels to the device pixels from (x, y) on, inside the surface.
    void writePixels(const Bitmap& shown, int x, int y);

    Size m_size;
    double m_scale = 1;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    mutable bool m_blank = true;   // nothing drawn: the surface's pixels are still as allocated

    // What cairo does not keep in its own state, saved and restored with it.
    struct DrawState {
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1;
        InterpolationQuality interpolation = InterpolationQuality::High;
        bool clipped = false;
    };
    DrawState m_state;
    std::vector<DrawState> m_savedStates;
};
