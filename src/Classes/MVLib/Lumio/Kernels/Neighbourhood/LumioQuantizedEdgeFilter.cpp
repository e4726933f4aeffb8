/*
 * Passes the edge shader to the base and keeps the texel-step uniforms matched to the input size.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioQuantizedEdgeFilter.h"

LumioQuantizedEdgeFilter::LumioQuantizedEdgeFilter(const std::string& fragmentShader) : LumioFilter(fragmentShader) {}

void LumioQuantizedEdgeFilter::setInputSize(Size newSize, int textureIndex)
{
    // The previous size must be read before the base overwrites it; an empty new size is passed on
    // as given.
    Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    m_texelStep.inputSizeChanged(previous, newSize.isEmpty() ? newSize : m_inputTextureSize);
}
