#pragma once
#include <string>

#include "platform/foundation/Geometry.h"

// Whether a seed texture of `size` suits the jump flood (square, a power of two on each side); logs why not, with
// `powerOfTwoMessage` for a square of another side.
bool lumioVoronoiSizeIsValid(Size size, const std::string& powerOfTwoMessage);

// GLSL: the position a seed colour encodes (x = red + (blue mod 8), y = green + floor(blue / 8), in units of 256
// pixels, blue counted in 256ths), in texture coordinates of a texture of the uniform "size".
inline constexpr const char* kLumioVoronoiSeedDecodingString = "uniform vec2 size;\n"
                                                               "vec2 getCoordFromColor(vec4 color)\n"
                                                               "{\n"
                                                               "    float z = color.z * 256.0;\n"
                                                               "    float yoff = floor(z / 8.0);\n"
                                                               "    float xoff = mod(z, 8.0);\n"
                                                               "    float x = color.x * 256.0 + xoff * 256.0;\n"
                                                               "    float y = color.y * 256.0 + yoff * 256.0;\n"
                                                               "    return vec2(x, y) / size;\n"
                                                               "}\n";
