#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioGaussianBlurFilter;
class LumioTwoInputFilter;

// The wiring shared by the unsharp mask and the tilt shift: the input goes to a Gaussian blur and to a two-input
// stage (index 0, sharp) that also gets the blurred picture (index 1) and is the group's output.
class LumioBlurredTwoInputFilter : public LumioFilterGroup {
public:
    void setBlurSize(double blurSize);
    double blurSize() const;

protected:
    explicit LumioBlurredTwoInputFilter(const std::string& fragmentShader);

    std::shared_ptr<LumioGaussianBlurFilter> m_blurFilter;
    std::shared_ptr<LumioTwoInputFilter> m_mixFilter;
};
