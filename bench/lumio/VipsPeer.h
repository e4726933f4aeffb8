#pragma once
#include <functional>

#include <vips/vips.h>

#include "platform/graphics/Bitmap.h"

// libvips in this process as the kernel benchmarks' peer: the picture decoded in memory, each operation computed
// into memory, the operation cache off. Timed this way the figure is the operation's own: a vips process's
// start-up, which on a busy machine varies by more than a small kernel costs, never enters it.
namespace kernelbench {

// One operation from a picture to a new one, as libvips' C calls are made (0 on success).
using VipsCall = std::function<int(VipsImage* in, VipsImage** out)>;

// Starts libvips once; a failure ends the benchmark with a message.
void startVips(const char* programName);
// The bitmap's pixels as a libvips picture in memory (its bands: the bitmap's four channels); the caller unrefs it.
VipsImage* vipsPicture(const Bitmap& bitmap);
// Seconds of the call on the picture, its whole result computed into memory. A call that fails, or a figure that
// is not positive, ends the benchmark with a message and a non-zero exit: a peer that measured nothing compares
// with nothing.
double timeVips(const char* name, const VipsCall& call, VipsImage* picture);
// A libvips matrix picture of the values, row by row (for convolution masks and recombination matrices).
VipsImage* vipsMatrix(int width, int height, std::initializer_list<double> values);

// What the results say about the peer.
inline constexpr const char* vipsInProcessTiming =
    "vips = libvips in this process, memory to memory, operation cache off (both warm)";
}
