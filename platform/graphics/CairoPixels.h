#pragma once
#include "platform/graphics/Bitmap.h"

typedef struct _cairo_surface cairo_surface_t;

// Our RGBA bytes to cairo's native-endian premultiplied ARGB words and back.
cairo_surface_t* createCairoSurface(const Bitmap& bitmap);   // the caller destroys it
Bitmap bitmapFromCairoSurface(cairo_surface_t* surface);
