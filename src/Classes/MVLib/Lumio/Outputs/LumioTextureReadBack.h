#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/gl/GLES2.h"

// Reads `texture` (RGBA, `size`) into `pixels` with glReadPixels through a framebuffer of its own, rows in
// framebuffer order (row 0 = texture y 0), 4 bytes a pixel. `pixels` is resized to the size first, so a reader
// whose input grows never writes past its buffer. On the processing queue, context current; the framebuffer bound
// before is bound again afterwards.
void lumioReadTexture(GLuint texture, Size size, std::vector<uint8_t>& pixels);

// Calls `found(column, row)` for the read-back pixels whose red byte is not 0, in row order, at most `limit` times;
// returns how many it called.
size_t lumioForEachLitPixel(const std::vector<uint8_t>& pixels, Size size, size_t limit,
                            const std::function<void(int column, int row)>& found);
