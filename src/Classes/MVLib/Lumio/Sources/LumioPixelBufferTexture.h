#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"

namespace av {
class PixelBuffer;
}

// Moving decoded frames (BGRA pixel buffers of the media layer) in and out of GL textures, honouring each
// buffer's own row stride. On the processing queue, with the shared context current.

// The picture with its channels swapped, so that reading the framebuffer as RGBA gives BGRA bytes.
inline constexpr const char* kLumioBGRASwizzlingFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
    "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate).bgra; }";

// Uploads `width` x `height` BGRA pixels (rows `bytesPerRow` apart, top row first) into the existing `texture`.
void lumioUploadBGRA(const uint8_t* pixels, int width, int height, size_t bytesPerRow, GLuint texture);

// Uploads the buffer into `texture` (made, with linear filters and clamped edges, when empty); the texture's rows
// are the buffer's rows, top row first.
void lumioUploadPixelBuffer(const av::PixelBuffer& buffer, GLTextureName& texture);

// Uploads one plane of a bi-planar buffer into `texture` (made, with linear filters and clamped edges, when
// empty): the luma plane (0) as GL_LUMINANCE at full size, the interleaved chroma plane (1) as GL_LUMINANCE_ALPHA
// (Cb in the luminance, Cr in the alpha) at half width and height.
void lumioUploadPlane(const av::PixelBuffer& buffer, int plane, GLTextureName& texture);

// Reads the bound framebuffer's RGBA bytes, rows from the bottom of the viewport up, into the buffer as they come
// (a program that drew the picture with its channels swizzled to BGRA leaves BGRA bytes).
void lumioReadFramebufferInto(av::PixelBuffer& buffer);

// Reads `texture`, which must be the buffer's size, into the BGRA buffer as it stands, texture rows in buffer rows
// (the bytes a draw of it through the BGRA swizzling program would have read back), through `framebuffer`, which
// is left bound with nothing attached. False, with nothing read, where GL cannot hand BGRA bytes back or cannot
// draw into the texture (a luminance plane): the caller then draws it first.
bool lumioReadTextureAsBGRAInto(GLuint texture, GLuint framebuffer, av::PixelBuffer& buffer);
