/*
 * Draws the base colour with the overlay's brightness as alpha, turning alpha blending on only for
 * that draw.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMaskFilter.h"

namespace {

const char* const s_maskFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main()
{
    lowp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    lowp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb, (o.r + o.g + o.b) * 0.33333334 * o.a);
}
)";

}

LumioMaskFilter::LumioMaskFilter() : LumioTwoInputFilter(s_maskFragmentShader) {}

void LumioMaskFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                  GLuint sourceTexture)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    LumioTwoInputFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    // Blending is switched off again so later draws in the shared context run unblended.
    glDisable(GL_BLEND);
}
