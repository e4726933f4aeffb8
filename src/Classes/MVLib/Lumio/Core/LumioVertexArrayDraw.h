#pragma once
#include <functional>
#include <vector>

#include "platform/gl/GLES2.h"

// Draws `count` vertices of `mode` from `positions` (two floats each) on attribute 0 alone. The other attribute
// arrays that programs leave enabled point at four-vertex quads; a longer draw would read past them, so they are
// switched off for the draw and on again after it.
void lumioDrawPositionsOnly(GLenum mode, const GLfloat* positions, GLsizei count);
// The same with attribute 0 read as `components` values of `type` (not normalised), `stride` bytes apart.
void lumioDrawAttributeZeroOnly(GLenum mode, GLint components, GLenum type, GLsizei stride, const void* data,
                                GLsizei count);
// Draws the whole viewport as a triangle strip, texture coordinates (0,0) to (1,1) unturned, through the current
// program's two attributes: how a source or sink copies or converts a picture into its own framebuffer.
void lumioDrawFullQuad(GLint positionAttribute, GLint textureCoordinateAttribute);
// Runs `draw` with additive blending (one and one), switched off again afterwards: counting draws.
void lumioDrawAdditively(const std::function<void()>& draw);
