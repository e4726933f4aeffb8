/*
 * Chains two lookup stages with a blend between them. The first look goes to a blur and to the
 * blend's first input, the blur feeds the blend's second input, and the blend feeds the second
 * look. Each lookup picture is the second input of its stage.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioSoftEleganceFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioLookupPicture.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

namespace {

const char* const s_missingMessage = "To use LumioSoftEleganceFilter you need to add lookup_soft_elegance_1.png and "
                                     "lookup_soft_elegance_2.png from Lumio/framework/Resources to your application "
                                     "bundle.";

}

LumioSoftEleganceFilter::LumioSoftEleganceFilter()
    : m_lookupImageSource1(lumioLookupPicture("lookup_soft_elegance_1.png", s_missingMessage)),
      m_lookupImageSource2(lumioLookupPicture("lookup_soft_elegance_2.png", s_missingMessage))
{
    // Both pictures are dropped if either is missing, so prepareForImageCapture processes neither
    // and the group becomes a single pass-through stage.
    if (!m_lookupImageSource1 || !m_lookupImageSource2) {
        m_lookupImageSource1 = nullptr;
        m_lookupImageSource2 = nullptr;
        auto passThrough = makeLumio<LumioFilter>();
        addFilter(passThrough);
        setInitialFilters({passThrough});
        setTerminalFilter(passThrough);
        return;
    }
    auto lookupFilter1 = makeLumio<LumioLookupFilter>();
    auto gaussianBlur = makeLumio<LumioGaussianBlurFilter>();
    auto alphaBlend = makeLumio<LumioAlphaBlendFilter>();
    auto lookupFilter2 = makeLumio<LumioLookupFilter>();
    addFilter(lookupFilter1);
    addFilter(gaussianBlur);
    addFilter(alphaBlend);
    addFilter(lookupFilter2);

    // Index 1 makes the picture the lookup stage's second input; the first input of lookupFilter1
    // is left for what the group receives.
    m_lookupImageSource1->addTarget(lookupFilter1, 1);
    lookupFilter1->addTarget(gaussianBlur);
    gaussianBlur->setBlurSize(9.7);
    lookupFilter1->addTarget(alphaBlend, 0);
    gaussianBlur->addTarget(alphaBlend, 1);
    alphaBlend->setMix(0.14);
    alphaBlend->addTarget(lookupFilter2, 0);
    m_lookupImageSource2->addTarget(lookupFilter2, 1);
    // Both pictures are processed only after all links exist, so they reach their stages.
    m_lookupImageSource1->processImage();
    m_lookupImageSource2->processImage();

    setInitialFilters({lookupFilter1});
    setTerminalFilter(lookupFilter2);
}

void LumioSoftEleganceFilter::prepareForImageCapture()
{
    if (m_lookupImageSource1)
        m_lookupImageSource1->processImage();
    if (m_lookupImageSource2)
        m_lookupImageSource2->processImage();
    LumioFilterGroup::prepareForImageCapture();
}
