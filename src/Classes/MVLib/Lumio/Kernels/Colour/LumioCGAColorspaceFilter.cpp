/*
 * Snaps the picture to a coarse grid and recolours each cell with its nearest palette entry.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioCGAColorspaceFilter.h"

namespace {

// Subtracting mod(coord, cell) samples each cell's lower corner, so one colour fills every 1/200
// by 1/320 cell. Distance includes alpha, but all palette entries have alpha 1. For example, pure
// red is at distance 1 from black and about 1.05 from magenta, so it becomes black.
const char* const s_CGAColorspaceFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    highp vec2 cell = vec2(1.0 / 200.0, 1.0 / 320.0);
    highp vec2 position = textureCoordinate - mod(textureCoordinate, cell);
    highp vec4 colour = texture2D(inputImageTexture, position);
    highp vec4 palette[4];
    palette[0] = vec4(0.0, 0.0, 0.0, 1.0);
    palette[1] = vec4(1.0, 1.0, 1.0, 1.0);
    palette[2] = vec4(85.0 / 255.0, 1.0, 1.0, 1.0);
    palette[3] = vec4(1.0, 85.0 / 255.0, 1.0, 1.0);
    highp vec4 nearest = palette[0];
    highp float best = distance(colour, palette[0]);
    for (int i = 1; i < 4; ++i) {
        highp float d = distance(colour, palette[i]);
        if (d < best) {
            best = d;
            nearest = palette[i];
        }
    }
    gl_FragColor = nearest;
}
)";

}

LumioCGAColorspaceFilter::LumioCGAColorspaceFilter() : LumioFilter(s_CGAColorspaceFragmentShader) {}
