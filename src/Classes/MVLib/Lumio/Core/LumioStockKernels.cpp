/*
 * Registers the stock kernel classes with a LumioFilterRegistry and lists their class names.
 * addStockKernels registers each kernel type under a string that repeats its own class name.
 * Straight after each type come the setters it exposes, each under a name ending in a colon and
 * bound to a member function pointer. stockKernelClassNames runs that same registration once into
 * a private registry and keeps only the names it reports, so the list cannot drift from the
 * registrations. The two functions share no state beyond that one-time static list.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioStockKernels.h"

#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioColorPackingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAddBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAlphaBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioChromaKeyBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorBurnBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioColorDodgeBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDarkenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDifferenceBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDivideBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioExclusionBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioGlowingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioHardLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioHueBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLightenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLinearBurnBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLinearLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioLuminosityBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMaskFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioMultiplyBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioNormalBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioOverlayBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioPoissonBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSaturationBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioScreenBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSoftLightBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSourceOverBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioSubtractBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianSelectiveBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioCGAColorspaceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChannelFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChromaKeyFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorMatrixFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorPickFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioContrastFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioExposureFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioFalseColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGammaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrainFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrayscaleFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHazeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHighlightShadowFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHueFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioLuminanceThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioOpacityFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioPosterizeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioRGBFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioSaturationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioSepiaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioVignetteFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioWhiteBalanceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCropFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCrystallizeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioDuplicateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioFrameFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioFullPolarizerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMirrorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarizerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSwirlFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioTransformFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioColorGradientFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioFadedLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAddFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAlphaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientOverlayFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioHDRFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLevelsFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLinearLightFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioSoftEleganceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioWarmLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioKuwaharaFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSharpenFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSketchFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioToonFilter.h"

// Each registration is a separate call, so a kernel is added by one addFilter line plus one
// addSetter line per exposed setter, placed after it. The entries run in byte order of class name,
// upper case before lower: "LumioHDRFilter" comes before "LumioHardLightBlendFilter" because 'D'
// sorts before 'a'. A new kernel can be slotted in by that rule.
void addStockKernels(LumioFilterRegistry& registry)
{
    // No setter names are registered for this kernel here, like every other addFilter line that is
    // not followed by an addSetter line for the same name.
    registry.addFilter<LumioAddBlendFilter>("LumioAddBlendFilter");
    registry.addFilter<LumioAlphaBlendFilter>("LumioAlphaBlendFilter");
    // The first argument repeats the string given to addFilter just above, and the second is the
    // setter name in colon-terminated form. The string pairs the setter with the kernel, so a typo
    // there would not match the member pointer's class.
    registry.addSetter("LumioAlphaBlendFilter", "setMix:", &LumioAlphaBlendFilter::setMix);
    registry.addFilter<LumioBrightnessFilter>("LumioBrightnessFilter");
    registry.addSetter("LumioBrightnessFilter", "setBrightness:", &LumioBrightnessFilter::setBrightness);
    registry.addFilter<LumioCGAColorspaceFilter>("LumioCGAColorspaceFilter");
    registry.addFilter<LumioChannelFilter>("LumioChannelFilter");
    registry.addSetter("LumioChannelFilter", "setIntensity:", &LumioChannelFilter::setIntensity);
    registry.addFilter<LumioChromaKeyBlendFilter>("LumioChromaKeyBlendFilter");
    // The call is wrapped only for width; a kernel with several setters gets one addSetter call
    // per name, here two for this blend.
    registry.addSetter("LumioChromaKeyBlendFilter",
                       "setThresholdSensitivity:", &LumioChromaKeyBlendFilter::setThresholdSensitivity);
    registry.addSetter("LumioChromaKeyBlendFilter", "setSmoothing:", &LumioChromaKeyBlendFilter::setSmoothing);
    // The same two setter names as the blend above, but bound to LumioChromaKeyFilter members:
    // identical names under different class strings are separate calls with separate members.
    registry.addFilter<LumioChromaKeyFilter>("LumioChromaKeyFilter");
    registry.addSetter("LumioChromaKeyFilter",
                       "setThresholdSensitivity:", &LumioChromaKeyFilter::setThresholdSensitivity);
    registry.addSetter("LumioChromaKeyFilter", "setSmoothing:", &LumioChromaKeyFilter::setSmoothing);
    registry.addFilter<LumioColorBlendFilter>("LumioColorBlendFilter");
    registry.addFilter<LumioColorBurnBlendFilter>("LumioColorBurnBlendFilter");
    registry.addFilter<LumioColorDodgeBlendFilter>("LumioColorDodgeBlendFilter");
    // "setIntensity:" is registered for many classes from here on, each time bound to that class's
    // own member, except the sepia entry further down.
    registry.addFilter<LumioColorFilter>("LumioColorFilter");
    registry.addSetter("LumioColorFilter", "setIntensity:", &LumioColorFilter::setIntensity);
    // A distinct class name that differs from the one above only by a trailing "2", so the two
    // strings and their setters stay apart.
    registry.addFilter<LumioColorFilter2>("LumioColorFilter2");
    registry.addSetter("LumioColorFilter2", "setIntensity:", &LumioColorFilter2::setIntensity);
    registry.addFilter<LumioColorGradientFilter>("LumioColorGradientFilter");
    // Two setters for one kernel are registered in the order written; nothing here makes one
    // depend on the other.
    registry.addSetter("LumioColorGradientFilter", "setEndPoint:", &LumioColorGradientFilter::setEndPoint);
    registry.addSetter("LumioColorGradientFilter", "setIntensity:", &LumioColorGradientFilter::setIntensity);
    registry.addFilter<LumioColorInvertFilter>("LumioColorInvertFilter");
    registry.addFilter<LumioColorMatrixFilter>("LumioColorMatrixFilter");
    registry.addSetter("LumioColorMatrixFilter", "setIntensity:", &LumioColorMatrixFilter::setIntensity);
    // Registered without setters, as are LumioColorPickFilter's neighbours that have none; only
    // its name reaches the list built by stockKernelClassNames.
    registry.addFilter<LumioColorPackingFilter>("LumioColorPackingFilter");
    registry.addFilter<LumioColorPickFilter>("LumioColorPickFilter");
    registry.addSetter("LumioColorPickFilter",
                       "setThresholdSensitivity:", &LumioColorPickFilter::setThresholdSensitivity);
    registry.addSetter("LumioColorPickFilter", "setSmoothing:", &LumioColorPickFilter::setSmoothing);
    registry.addFilter<LumioContrastFilter>("LumioContrastFilter");
    registry.addSetter("LumioContrastFilter", "setContrast:", &LumioContrastFilter::setContrast);
    // No setter names are registered for the crop kernel in this function.
    registry.addFilter<LumioCropFilter>("LumioCropFilter");
    registry.addFilter<LumioCrystallizeFilter>("LumioCrystallizeFilter");
    registry.addSetter("LumioCrystallizeFilter", "setIntensity:", &LumioCrystallizeFilter::setIntensity);
    registry.addFilter<LumioDarkenBlendFilter>("LumioDarkenBlendFilter");
    registry.addFilter<LumioDifferenceBlendFilter>("LumioDifferenceBlendFilter");
    registry.addFilter<LumioDissolveBlendFilter>("LumioDissolveBlendFilter");
    registry.addSetter("LumioDissolveBlendFilter", "setMix:", &LumioDissolveBlendFilter::setMix);
    registry.addFilter<LumioDivideBlendFilter>("LumioDivideBlendFilter");
    registry.addFilter<LumioDuplicateFilter>("LumioDuplicateFilter");
    registry.addFilter<LumioExclusionBlendFilter>("LumioExclusionBlendFilter");
    registry.addFilter<LumioExposureFilter>("LumioExposureFilter");
    registry.addSetter("LumioExposureFilter", "setExposure:", &LumioExposureFilter::setExposure);
    registry.addFilter<LumioFadedLookupFilter>("LumioFadedLookupFilter");
    registry.addFilter<LumioFalseColorFilter>("LumioFalseColorFilter");
    // The blur kernels expose "setBlurSize:"; each registration binds its own class's member.
    registry.addFilter<LumioFastBlurFilter>("LumioFastBlurFilter");
    registry.addSetter("LumioFastBlurFilter", "setBlurSize:", &LumioFastBlurFilter::setBlurSize);
    registry.addFilter<LumioFrameFilter>("LumioFrameFilter");
    registry.addSetter("LumioFrameFilter", "setSize:", &LumioFrameFilter::setSize);
    registry.addFilter<LumioFullPolarizerFilter>("LumioFullPolarizerFilter");
    registry.addSetter("LumioFullPolarizerFilter", "setIntensity:", &LumioFullPolarizerFilter::setIntensity);
    registry.addFilter<LumioGammaFilter>("LumioGammaFilter");
    registry.addSetter("LumioGammaFilter", "setGamma:", &LumioGammaFilter::setGamma);
    registry.addFilter<LumioGaussianBlurFilter>("LumioGaussianBlurFilter");
    registry.addSetter("LumioGaussianBlurFilter", "setBlurSize:", &LumioGaussianBlurFilter::setBlurSize);
    // Five setters for one kernel, each a separate call with the same class string; the list of
    // names returned later counts the class once, as it comes from addFilter.
    registry.addFilter<LumioGaussianSelectiveBlurFilter>("LumioGaussianSelectiveBlurFilter");
    registry.addSetter("LumioGaussianSelectiveBlurFilter",
                       "setBlurSize:", &LumioGaussianSelectiveBlurFilter::setBlurSize);
    registry.addSetter("LumioGaussianSelectiveBlurFilter",
                       "setExcludeCircleRadius:", &LumioGaussianSelectiveBlurFilter::setExcludeCircleRadius);
    // Each setter name is its own entry; leaving one out here would leave that member unreachable
    // by name while the others still work.
    registry.addSetter("LumioGaussianSelectiveBlurFilter",
                       "setExcludeCirclePoint:", &LumioGaussianSelectiveBlurFilter::setExcludeCirclePoint);
    registry.addSetter("LumioGaussianSelectiveBlurFilter",
                       "setExcludeBlurSize:", &LumioGaussianSelectiveBlurFilter::setExcludeBlurSize);
    registry.addSetter("LumioGaussianSelectiveBlurFilter",
                       "setAspectRatio:", &LumioGaussianSelectiveBlurFilter::setAspectRatio);
    registry.addFilter<LumioGlowingFilter>("LumioGlowingFilter");
    registry.addFilter<LumioGradientAddFilter>("LumioGradientAddFilter");
    registry.addSetter("LumioGradientAddFilter", "setStartFade:", &LumioGradientAddFilter::setStartFade);
    registry.addSetter("LumioGradientAddFilter", "setEndFade:", &LumioGradientAddFilter::setEndFade);
    registry.addFilter<LumioGradientAlphaFilter>("LumioGradientAlphaFilter");
    // Three setters registered for this gradient kernel, two end points and a weight, each bound
    // to a LumioGradientAlphaFilter member.
    registry.addSetter("LumioGradientAlphaFilter", "setEndPointTop:", &LumioGradientAlphaFilter::setEndPointTop);
    registry.addSetter("LumioGradientAlphaFilter", "setEndPointBottom:", &LumioGradientAlphaFilter::setEndPointBottom);
    registry.addSetter("LumioGradientAlphaFilter", "setWeight:", &LumioGradientAlphaFilter::setWeight);
    // "LumioGradientFilter" sorts after "LumioGradientAlphaFilter" because 'A' comes before 'F'.
    registry.addFilter<LumioGradientFilter>("LumioGradientFilter");
    registry.addSetter("LumioGradientFilter", "setStartFade:", &LumioGradientFilter::setStartFade);
    registry.addSetter("LumioGradientFilter", "setEndFade:", &LumioGradientFilter::setEndFade);
    registry.addFilter<LumioGradientOverlayFilter>("LumioGradientOverlayFilter");
    registry.addSetter("LumioGradientOverlayFilter", "setEndPoint:", &LumioGradientOverlayFilter::setEndPoint);
    registry.addSetter("LumioGradientOverlayFilter", "setWeight:", &LumioGradientOverlayFilter::setWeight);
    registry.addFilter<LumioGrainFilter>("LumioGrainFilter");
    registry.addSetter("LumioGrainFilter", "setIntensity:", &LumioGrainFilter::setIntensity);
    registry.addFilter<LumioGrayscaleFilter>("LumioGrayscaleFilter");
    // "HDR" sorts ahead of "Hard" and "Haze" by byte value: upper-case 'D' is below lower-case
    // 'a'.
    registry.addFilter<LumioHDRFilter>("LumioHDRFilter");
    registry.addFilter<LumioHardLightBlendFilter>("LumioHardLightBlendFilter");
    registry.addFilter<LumioHazeFilter>("LumioHazeFilter");
    registry.addSetter("LumioHazeFilter", "setDistance:", &LumioHazeFilter::setDistance);
    registry.addSetter("LumioHazeFilter", "setSlope:", &LumioHazeFilter::setSlope);
    registry.addFilter<LumioHighlightShadowFilter>("LumioHighlightShadowFilter");
    registry.addSetter("LumioHighlightShadowFilter", "setShadows:", &LumioHighlightShadowFilter::setShadows);
    registry.addSetter("LumioHighlightShadowFilter", "setHighlights:", &LumioHighlightShadowFilter::setHighlights);
    registry.addFilter<LumioHueBlendFilter>("LumioHueBlendFilter");
    registry.addFilter<LumioHueFilter>("LumioHueFilter");
    registry.addSetter("LumioHueFilter", "setHue:", &LumioHueFilter::setHue);
    registry.addFilter<LumioKuwaharaFilter>("LumioKuwaharaFilter");
    registry.addFilter<LumioLevelsFilter>("LumioLevelsFilter");
    registry.addFilter<LumioLightenBlendFilter>("LumioLightenBlendFilter");
    registry.addFilter<LumioLinearBurnBlendFilter>("LumioLinearBurnBlendFilter");
    registry.addFilter<LumioLinearLightBlendFilter>("LumioLinearLightBlendFilter");
    registry.addFilter<LumioLinearLightFilter>("LumioLinearLightFilter");
    registry.addFilter<LumioLookupFilter>("LumioLookupFilter");
    registry.addFilter<LumioLuminanceThresholdFilter>("LumioLuminanceThresholdFilter");
    // One setter, bound to LumioLuminanceThresholdFilter::setThreshold; "setThreshold:" is also
    // registered later for LumioToonFilter with its own member.
    registry.addSetter("LumioLuminanceThresholdFilter", "setThreshold:", &LumioLuminanceThresholdFilter::setThreshold);
    registry.addFilter<LumioLuminosityBlendFilter>("LumioLuminosityBlendFilter");
    registry.addFilter<LumioMaskFilter>("LumioMaskFilter");
    registry.addFilter<LumioMirrorFilter>("LumioMirrorFilter");
    registry.addFilter<LumioMonochromeFilter>("LumioMonochromeFilter");
    registry.addSetter("LumioMonochromeFilter", "setIntensity:", &LumioMonochromeFilter::setIntensity);
    registry.addFilter<LumioMultiplyBlendFilter>("LumioMultiplyBlendFilter");
    registry.addFilter<LumioNormalBlendFilter>("LumioNormalBlendFilter");
    registry.addFilter<LumioOpacityFilter>("LumioOpacityFilter");
    registry.addSetter("LumioOpacityFilter", "setOpacity:", &LumioOpacityFilter::setOpacity);
    registry.addFilter<LumioOverlayBlendFilter>("LumioOverlayBlendFilter");
    registry.addFilter<LumioPixellateFilter>("LumioPixellateFilter");
    // A setter name can be long; the string is passed as written, colon included.
    registry.addSetter("LumioPixellateFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellateFilter::setFractionalWidthOfAPixel);
    registry.addSetter("LumioPixellateFilter", "setAspectRatio:", &LumioPixellateFilter::setAspectRatio);
    registry.addFilter<LumioPoissonBlendFilter>("LumioPoissonBlendFilter");
    registry.addSetter("LumioPoissonBlendFilter", "setMix:", &LumioPoissonBlendFilter::setMix);
    registry.addFilter<LumioPolarizerFilter>("LumioPolarizerFilter");
    registry.addSetter("LumioPolarizerFilter", "setIntensity:", &LumioPolarizerFilter::setIntensity);
    registry.addFilter<LumioPosterizeFilter>("LumioPosterizeFilter");
    // The three channel setters are separate calls and can be set independently by name.
    registry.addFilter<LumioRGBFilter>("LumioRGBFilter");
    registry.addSetter("LumioRGBFilter", "setRed:", &LumioRGBFilter::setRed);
    registry.addSetter("LumioRGBFilter", "setGreen:", &LumioRGBFilter::setGreen);
    registry.addSetter("LumioRGBFilter", "setBlue:", &LumioRGBFilter::setBlue);
    registry.addFilter<LumioSaturationBlendFilter>("LumioSaturationBlendFilter");
    registry.addFilter<LumioSaturationFilter>("LumioSaturationFilter");
    registry.addSetter("LumioSaturationFilter", "setSaturation:", &LumioSaturationFilter::setSaturation);
    registry.addFilter<LumioScreenBlendFilter>("LumioScreenBlendFilter");
    registry.addFilter<LumioSepiaFilter>("LumioSepiaFilter");
    // The member pointer names LumioColorMatrixFilter, not LumioSepiaFilter. Only the
    // "LumioSepiaFilter" string ties this setter to the sepia entry, so the call runs
    // LumioColorMatrixFilter::setIntensity.
    registry.addSetter("LumioSepiaFilter", "setIntensity:", &LumioColorMatrixFilter::setIntensity);
    registry.addFilter<LumioSharpenFilter>("LumioSharpenFilter");
    registry.addSetter("LumioSharpenFilter", "setSharpness:", &LumioSharpenFilter::setSharpness);
    registry.addFilter<LumioSketchFilter>("LumioSketchFilter");
    // These three setters are bound through LumioSobelEdgeDetectionFilter member pointers, the
    // same three members registered for "LumioSobelEdgeDetectionFilter" below. The sketch entry
    // and the Sobel entry therefore reach the same functions under different class strings.
    registry.addSetter("LumioSketchFilter", "setEdgeStrength:", &LumioSobelEdgeDetectionFilter::setEdgeStrength);
    registry.addSetter("LumioSketchFilter", "setTexelWidth:", &LumioSobelEdgeDetectionFilter::setTexelWidth);
    registry.addSetter("LumioSketchFilter", "setTexelHeight:", &LumioSobelEdgeDetectionFilter::setTexelHeight);
    // Registered after "LumioSketchFilter" by name order, though the sketch setters above already
    // point at this class's members.
    registry.addFilter<LumioSobelEdgeDetectionFilter>("LumioSobelEdgeDetectionFilter");
    registry.addSetter("LumioSobelEdgeDetectionFilter",
                       "setEdgeStrength:", &LumioSobelEdgeDetectionFilter::setEdgeStrength);
    registry.addSetter("LumioSobelEdgeDetectionFilter",
                       "setTexelWidth:", &LumioSobelEdgeDetectionFilter::setTexelWidth);
    registry.addSetter("LumioSobelEdgeDetectionFilter",
                       "setTexelHeight:", &LumioSobelEdgeDetectionFilter::setTexelHeight);
    registry.addFilter<LumioSoftEleganceFilter>("LumioSoftEleganceFilter");
    registry.addFilter<LumioSoftLightBlendFilter>("LumioSoftLightBlendFilter");
    registry.addFilter<LumioSourceOverBlendFilter>("LumioSourceOverBlendFilter");
    registry.addFilter<LumioSubtractBlendFilter>("LumioSubtractBlendFilter");
    registry.addFilter<LumioSwirlFilter>("LumioSwirlFilter");
    registry.addSetter("LumioSwirlFilter", "setRadius:", &LumioSwirlFilter::setRadius);
    registry.addSetter("LumioSwirlFilter", "setAngle:", &LumioSwirlFilter::setAngle);
    registry.addSetter("LumioSwirlFilter", "setCenter:", &LumioSwirlFilter::setCenter);
    // Six setter names for the tone curve kernel. "setRgbCompositeControlPoints:" and
    // "setRGBControlPoints:" are different strings, differing in case and wording, and bound to
    // different members.
    registry.addFilter<LumioToneCurveFilter>("LumioToneCurveFilter");
    registry.addSetter("LumioToneCurveFilter",
                       "setRgbCompositeControlPoints:", &LumioToneCurveFilter::setRgbCompositeControlPoints);
    registry.addSetter("LumioToneCurveFilter", "setRedControlPoints:", &LumioToneCurveFilter::setRedControlPoints);
    registry.addSetter("LumioToneCurveFilter", "setGreenControlPoints:", &LumioToneCurveFilter::setGreenControlPoints);
    registry.addSetter("LumioToneCurveFilter", "setBlueControlPoints:", &LumioToneCurveFilter::setBlueControlPoints);
    registry.addSetter("LumioToneCurveFilter", "setRGBControlPoints:", &LumioToneCurveFilter::setRGBControlPoints);
    // The last tone curve setter; its name follows the same colon-terminated form as the rest.
    registry.addSetter("LumioToneCurveFilter", "setPointsWithACV:", &LumioToneCurveFilter::setPointsWithACV);
    registry.addFilter<LumioToonFilter>("LumioToonFilter");
    registry.addSetter("LumioToonFilter", "setThreshold:", &LumioToonFilter::setThreshold);
    registry.addSetter("LumioToonFilter", "setQuantizationLevels:", &LumioToonFilter::setQuantizationLevels);
    // No setter names are registered for the transform kernel here.
    registry.addFilter<LumioTransformFilter>("LumioTransformFilter");
    registry.addFilter<LumioVignetteFilter>("LumioVignetteFilter");
    registry.addSetter("LumioVignetteFilter", "setVignetteCenter:", &LumioVignetteFilter::setVignetteCenter);
    registry.addSetter("LumioVignetteFilter", "setVignetteStart:", &LumioVignetteFilter::setVignetteStart);
    registry.addSetter("LumioVignetteFilter", "setVignetteEnd:", &LumioVignetteFilter::setVignetteEnd);
    registry.addFilter<LumioWarmLookupFilter>("LumioWarmLookupFilter");
    // The last registration; because it is the last by name order, a kernel sorting after
    // "LumioWhiteBalanceFilter" would go below it.
    registry.addFilter<LumioWhiteBalanceFilter>("LumioWhiteBalanceFilter");
}

// The reference is to a function-local static, valid from the first call until static destruction
// at exit. Every caller sees the same vector, and it never changes after it is built.
const std::vector<std::string>& stockKernelClassNames()
{
    // Read back from the registration, so that the two cannot differ.
    static const std::vector<std::string> names = [] {
        // A throwaway registry: every kernel and setter registered into it is discarded when the
        // lambda returns, and only the names survive. On the first call the static is initialised
        // once; concurrent first callers wait for it, as the language guarantees. If the lambda
        // throws, the static stays uninitialised and the next call tries again.
        LumioFilterRegistry registry;
        addStockKernels(registry);
        // The names come from whatever addStockKernels registered, in whatever order the
        // registry's classNames reports them.
        return registry.classNames();
    }();
    // After the first call this is only a return of the stored vector; addStockKernels is not run
    // again.
    return names;
}
