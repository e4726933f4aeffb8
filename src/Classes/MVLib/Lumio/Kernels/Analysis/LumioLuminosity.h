#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioAverageColor.h"

// Receives the mean luminance of a frame (0 to 1). Runs on the processing queue.
using LumioLuminosityProcessingFinishedBlock = std::function<void(double luminosity, const MediaTime& frameTime)>;

// Measures a frame's average luminance (weights 0.2125, 0.7154, 0.0721) with the stages of the average colour: the
// first averages the luminance of its samples into gray, the later ones average that gray.
class LumioLuminosity : public LumioAverageColor {
public:
    void setLuminosityProcessingFinishedBlock(LumioLuminosityProcessingFinishedBlock block);

protected:
    LumioLuminosity();

    bool hasReport() const override;
    void reportAverage(const std::vector<uint8_t>& pixels, bool wholeInput, const MediaTime& frameTime) override;

private:
    LumioLuminosityProcessingFinishedBlock m_luminosityProcessingFinishedBlock;   // processing queue
};
