#pragma once
#include <vector>

#include "platform/gl/GLES2.h"

// Draws `count` vertices of `mode` from `positions` (two floats each) on attribute 0 alone. The other attribute
// arrays that programs leave enabled point at four-vertex quads; a longer draw would read past them, so they are
// switched off for the draw and on again after it.
void lumioDrawPositionsOnly(GLenum mode, const GLfloat* positions, GLsizei count);
