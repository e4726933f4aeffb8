#pragma once
// OpenGL ES 2 and its extensions only: nothing of ES 3 is declared, so nothing of it can slip in.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
