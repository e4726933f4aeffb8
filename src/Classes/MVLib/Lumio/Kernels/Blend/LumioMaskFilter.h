#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Cuts the base out by the overlay's brightness: the base's colour with the overlay's mean channel (times its
// alpha) as alpha, blended over the cleared framebuffer.
class LumioMaskFilter : public LumioTwoInputFilter {
public:
    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;

protected:
    LumioMaskFilter();
};
