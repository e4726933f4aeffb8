/*
 * Base of the one-pass neighbour kernels. It looks up the threshold, quantization and texel-step
 * uniforms, sets threshold 0.2 and 10 levels, and keeps the texel step matched to the input size.
 */
#include "src/Classes/MVLib/Lumio/LumioQuantizedEdgeFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

LumioQuantizedEdgeFilter::LumioQuantizedEdgeFilter(const std::string& fragmentShader) : LumioFilter(fragmentShader)
{
    m_thresholdUniform = m_filterProgram->uniformIndex("threshold");
    m_quantizationLevelsUniform = m_filterProgram->uniformIndex("quantizationLevels");
    m_texelStep.lookUpUniforms(*m_filterProgram);
    setThreshold(0.2);
    setQuantizationLevels(10.0);
}

void LumioQuantizedEdgeFilter::setThreshold(double threshold)
{
    m_threshold = threshold;
    setFloat(GLfloat(threshold), m_thresholdUniform);
}

void LumioQuantizedEdgeFilter::setQuantizationLevels(double quantizationLevels)
{
    m_quantizationLevels = quantizationLevels;
    setFloat(GLfloat(quantizationLevels), m_quantizationLevelsUniform);
}

void LumioQuantizedEdgeFilter::setInputSize(Size newSize, int textureIndex)
{
    // Read before the base call replaces the stored size.
    Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    // An empty size is passed as is, so the step is skipped. Otherwise the size the base stored is
    // used.
    m_texelStep.inputSizeChanged(*this, previous, newSize.isEmpty() ? newSize : m_inputTextureSize);
}
