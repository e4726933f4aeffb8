#pragma once
#include "platform/graphics/Bitmap.h"

typedef struct _cairo_surface cairo_surface_t;

// Our RGBA bytes to cairo's native-endian premultiplied ARGB words and back.
cairo_surface_t* createCairoSurface(const Bitmap& bitmap);   // the caller destroys it
Bitmap bitmapFromCairoSurface(cairo_surface_t* surface);

// An image surface (ARGB32, or RGB24 when opaque) whose pixels are left as the memory comes, for a caller that
// writes them all before they are read: cairo's own surfaces start cleared, a pass over the whole picture.
// The caller destroys it.
cairo_surface_t* createUnclearedSurface(int width, int height, bool opaque);
