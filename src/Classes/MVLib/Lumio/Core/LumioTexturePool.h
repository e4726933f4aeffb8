#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"

// The filters' framebuffer textures and the pictures' textures, kept when their owner lets one go and handed to the
// next one that makes a texture of the same size. A caller that builds a filter for each picture (a kernel run once, a
// tile of a sheet) would otherwise have GL allocate and zero a new texture each time: on a software renderer that is
// fresh memory to fault in and clear, about as long as the draw of a simple kernel. The maker still defines the storage
// with glTexImage2D, which GL answers with the storage the texture has when its size is the same, so a texture
// whose size was noted wrongly only costs the allocation it would have cost anyway. On the processing queue, the
// image processing context current.
namespace lumiotexturepool {

// A kept texture noted at this size (linear filtering, clamped to its edges, contents left from its last use), or
// an empty name when none is kept.
GLTextureName take(Size size);
// Notes the size a framebuffer texture's storage was given.
void made(GLuint texture, Size size);
// Keeps the texture for a later take when its size was noted and the kept ones leave room, else deletes it.
void keep(GLTextureName texture);

}
