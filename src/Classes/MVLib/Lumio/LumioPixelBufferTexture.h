#pragma once
#include "platform/gl/GLES2.h"

namespace av {
class PixelBuffer;
}

// Moving decoded frames (BGRA pixel buffers of the media layer) in and out of GL textures, honouring each
// buffer's own row stride. On the processing queue, with the shared context current.

// Uploads the buffer into `texture` (made, with linear filters and clamped edges, when 0) and returns it; the
// texture's rows are the buffer's rows, top row first.
GLuint lumioUploadPixelBuffer(const av::PixelBuffer& buffer, GLuint texture);

// Reads the bound framebuffer's RGBA bytes, rows from the bottom of the viewport up, into the buffer as they come
// (a program that drew the picture with its channels swizzled to BGRA leaves BGRA bytes).
void lumioReadFramebufferInto(av::PixelBuffer& buffer);
