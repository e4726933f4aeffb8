#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Receives the mean of each channel of a frame (0 to 1). Runs on the processing queue.
using LumioColorAverageProcessingFinishedBlock =
    std::function<void(double red, double green, double blue, double alpha, const MediaTime& frameTime)>;

// Measures a frame's average colour: stages of a quarter of the size each average 4 x 4 blocks of the stage before,
// and the few pixels of the last stage are read back and averaged. An input too small for a stage (under 8 pixels
// on a side) is read back and averaged whole, so every frame gets a number.
class LumioAverageColor : public LumioFilter {
public:
    ~LumioAverageColor() override;

    void setColorAverageProcessingFinishedBlock(LumioColorAverageProcessingFinishedBlock block);

    // The stage sizes for an input of `size`: each a quarter of the one before (rounded down), as many as fit,
    // none with a side under 2.
    static std::vector<Size> stageSizesForInputSize(Size size);
    // Processing queue.
    const std::vector<Size>& stageSizes() const { return m_stageSizes; }

    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void setInputRotation(LumioRotationMode, int) override {}
    void prepareForImageCapture() override;
    Size sizeOfFBO() override;
    Size outputFrameSize() const override;
    void setOutputFBO() override;
    void recreateFilterFBO() override;
    void destroyFilterFBO() override;
    void deleteOutputTexture() override;

protected:
    LumioAverageColor();
    // `firstStageFragmentShader` and `laterStageFragmentShader` each average the four samples the stages' vertex
    // shader hands them.
    LumioAverageColor(const std::string& firstStageFragmentShader, const std::string& laterStageFragmentShader);

    // Whether a block wants this frame's numbers (else nothing is read back).
    virtual bool hasReport() const;
    // Reports the frame from the read-back of the last stage, or of the whole input when there is no stage.
    virtual void reportAverage(const std::vector<uint8_t>& pixels, bool wholeInput, const MediaTime& frameTime);
    // The mean of one byte channel over all pixels, 0 to 1; 0 for no pixels.
    static double channelMean(const std::vector<uint8_t>& pixels, int channel);

private:
    void buildStages();
    void deleteStages();
    void drawStage(size_t stage, GLuint sourceTexture);

    std::shared_ptr<GLProgram> m_laterStageProgram;
    // Processing queue.
    std::vector<GLTextureName> m_stageTextures;
    std::vector<GLFramebufferName> m_stageFramebuffers;
    std::vector<Size> m_stageSizes;
    Size m_stagesInputSize;
    std::vector<uint8_t> m_rawImagePixels;
    LumioColorAverageProcessingFinishedBlock m_colorAverageProcessingFinishedBlock;
};
