/*
 * Fills a LumioFilterRegistry with a fixed set of filter, generator and analysis classes. Each
 * class is entered under its class name through addFilter, and its one-argument setters are then
 * entered through addSetter under selector strings ending in a colon. Each addSetter call pairs a
 * class-name string, a selector string and a member-function pointer, and nothing here checks that
 * the string matches a name passed to addFilter, so the two must be kept in step by hand. Several
 * pointers name methods declared on classes this function never registers:
 * LumioCenteredDistortionFilter, LumioPixellateFilter, LumioGaussianBlurFilter,
 * LumioFastBlurFilter and LumioBlurredTwoInputFilter, whose headers are included for those
 * pointers. stockKernelIIClassNames runs the same registration once on a private registry to get
 * the list of names.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioStockKernelsII.h"

#include "src/Classes/MVLib/Lumio/Core/LumioBlurredTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioAverageColor.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioCannyEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHoughTransformLineDetector.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioLuminosity.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioMotionDetector.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioNobleCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioParallelCoordinateLineTransformFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioPrewittEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioShiTomasiFeatureDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdedNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioXYDerivativeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBilateralFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBoxBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurPositionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioHighPassFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLanczosResamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLowPassFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioMotionBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioTiltShiftFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioZoomBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioAdaptiveThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioAverageLuminanceThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioBulgeDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCrosshairGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioExtrudeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGlassSphereFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioGridFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioHalftoneColorFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioHalftoneFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioJFAVoronoiFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioLineGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMosaicFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPerlinNoiseFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPinchDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellatePositionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolkaDotFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSolidColorGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSpaceFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSphereRefractionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioStretchDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiConsumerFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/Lumio3x3ConvolutionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioClosingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioCrosshatchFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioEmbossFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioErosionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioGlowFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioLocalBinaryPatternFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMedianFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBClosingFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBErosionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSketchFilter2.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSmoothToonFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioThresholdSketchFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioUnsharpMaskFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioWeakPixelInclusionFilter.h"

// Each class gets its addFilter call before any addSetter that names it. The three corner
// detectors keep that order too, since their setters come from the loop after all three are
// entered. Classes with nothing to set, such as the morphology filters and their RGB versions, get
// only an addFilter line. A selector string like "setBlurSize:" is reused for many classes, and
// each call pairs it with the class name given alongside it.
void addStockKernelsII(LumioFilterRegistry& registry)
{
    // Entries run in byte order of class name ("Lumio3x3" sorts before letters, and
    // "ThresholdEdge" before "Thresholded" because uppercase sorts first) down to
    // LumioZoomBlurFilter. A second ordered run then starts at LumioAverageColor, so the calls as
    // a whole are not one sorted list.
    registry.addFilter<Lumio3x3ConvolutionFilter>("Lumio3x3ConvolutionFilter");
    registry.addFilter<LumioAdaptiveThresholdFilter>("LumioAdaptiveThresholdFilter");
    registry.addSetter("LumioAdaptiveThresholdFilter", "setBlurSize:", &LumioAdaptiveThresholdFilter::setBlurSize);
    registry.addFilter<LumioBilateralFilter>("LumioBilateralFilter");
    // The bilateral filter has its own distance-factor setter, but its blur size is entered
    // through LumioGaussianBlurFilter::setBlurSize. The single-component Gaussian blur uses that
    // same pointer, so both names share one method.
    registry.addSetter("LumioBilateralFilter",
                       "setDistanceNormalizationFactor:", &LumioBilateralFilter::setDistanceNormalizationFactor);
    registry.addSetter("LumioBilateralFilter", "setBlurSize:", &LumioGaussianBlurFilter::setBlurSize);
    registry.addFilter<LumioBoxBlurFilter>("LumioBoxBlurFilter");
    registry.addSetter("LumioBoxBlurFilter", "setBlurSize:", &LumioBoxBlurFilter::setBlurSize);
    registry.addFilter<LumioBulgeDistortionFilter>("LumioBulgeDistortionFilter");
    // The bulge filter takes all four of its settings from LumioCenteredDistortionFilter, and the
    // pinch filter repeats the same four selectors with the same pointers. Glass sphere and sphere
    // refraction take only radius and center from that class, and polar pixellate and stretch take
    // only center.
    registry.addSetter("LumioBulgeDistortionFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioBulgeDistortionFilter", "setScale:", &LumioCenteredDistortionFilter::setScale);
    registry.addSetter("LumioBulgeDistortionFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioBulgeDistortionFilter", "setAspectRatio:", &LumioCenteredDistortionFilter::setAspectRatio);
    registry.addFilter<LumioCannyEdgeDetectionFilter>("LumioCannyEdgeDetectionFilter");
    // Canny's blur size and both thresholds are bound to its own class. The directional
    // non-maximum suppression filter reuses the upper and lower threshold selectors, bound to its
    // own methods.
    registry.addSetter("LumioCannyEdgeDetectionFilter", "setBlurSize:", &LumioCannyEdgeDetectionFilter::setBlurSize);
    registry.addSetter("LumioCannyEdgeDetectionFilter",
                       "setUpperThreshold:", &LumioCannyEdgeDetectionFilter::setUpperThreshold);
    registry.addSetter("LumioCannyEdgeDetectionFilter",
                       "setLowerThreshold:", &LumioCannyEdgeDetectionFilter::setLowerThreshold);
    // Closing, dilation, erosion and opening, like the RGB versions further down, are entered with
    // no setters, so this function gives no selector that reaches them.
    registry.addFilter<LumioClosingFilter>("LumioClosingFilter");
    registry.addFilter<LumioCrosshairGenerator>("LumioCrosshairGenerator");
    registry.addSetter("LumioCrosshairGenerator", "setCrosshairWidth:", &LumioCrosshairGenerator::setCrosshairWidth);
    registry.addFilter<LumioCrosshatchFilter>("LumioCrosshatchFilter");
    // The selector is spelled "setCrossHatchSpacing:" with a capital H, as in the method name and
    // unlike the class name. Callers must use that exact string.
    registry.addSetter("LumioCrosshatchFilter", "setCrossHatchSpacing:", &LumioCrosshatchFilter::setCrossHatchSpacing);
    registry.addSetter("LumioCrosshatchFilter", "setLineWidth:", &LumioCrosshatchFilter::setLineWidth);
    registry.addFilter<LumioDilationFilter>("LumioDilationFilter");
    registry.addFilter<LumioDirectionalNonMaximumSuppressionFilter>("LumioDirectionalNonMaximumSuppressionFilter");
    // Besides the two thresholds, this filter takes texel width and height under separate
    // selectors, so each axis is set by its own one-argument call.
    registry.addSetter("LumioDirectionalNonMaximumSuppressionFilter",
                       "setUpperThreshold:", &LumioDirectionalNonMaximumSuppressionFilter::setUpperThreshold);
    registry.addSetter("LumioDirectionalNonMaximumSuppressionFilter",
                       "setLowerThreshold:", &LumioDirectionalNonMaximumSuppressionFilter::setLowerThreshold);
    registry.addSetter("LumioDirectionalNonMaximumSuppressionFilter",
                       "setTexelWidth:", &LumioDirectionalNonMaximumSuppressionFilter::setTexelWidth);
    registry.addSetter("LumioDirectionalNonMaximumSuppressionFilter",
                       "setTexelHeight:", &LumioDirectionalNonMaximumSuppressionFilter::setTexelHeight);
    registry.addFilter<LumioDirectionalSobelEdgeDetectionFilter>("LumioDirectionalSobelEdgeDetectionFilter");
    registry.addFilter<LumioEmbossFilter>("LumioEmbossFilter");
    // Emboss and extrude each enter a "setIntensity:" selector bound to their own class's method,
    // and the unsharp mask filter near the end does the same.
    registry.addSetter("LumioEmbossFilter", "setIntensity:", &LumioEmbossFilter::setIntensity);
    registry.addFilter<LumioErosionFilter>("LumioErosionFilter");
    registry.addFilter<LumioExtrudeFilter>("LumioExtrudeFilter");
    registry.addSetter("LumioExtrudeFilter", "setIntensity:", &LumioExtrudeFilter::setIntensity);
    registry.addFilter<LumioGaussianBlurPositionFilter>("LumioGaussianBlurPositionFilter");
    // The position Gaussian blur takes all four settings from its own class. The bilateral and
    // single-component Gaussian blurs instead borrow LumioGaussianBlurFilter's blur-size setter.
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setBlurSize:", &LumioGaussianBlurPositionFilter::setBlurSize);
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setBlurCenter:", &LumioGaussianBlurPositionFilter::setBlurCenter);
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setBlurRadius:", &LumioGaussianBlurPositionFilter::setBlurRadius);
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setAspectRatio:", &LumioGaussianBlurPositionFilter::setAspectRatio);
    registry.addFilter<LumioGlassSphereFilter>("LumioGlassSphereFilter");
    // Glass sphere borrows radius and center from LumioCenteredDistortionFilter and its refractive
    // index from LumioSphereRefractionFilter. The sphere refraction entry below registers exactly
    // the same three selectors with the same three pointers.
    registry.addSetter("LumioGlassSphereFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioGlassSphereFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioGlassSphereFilter",
                       "setRefractiveIndex:", &LumioSphereRefractionFilter::setRefractiveIndex);
    registry.addFilter<LumioGlowFilter2>("LumioGlowFilter2");
    // The glow, sketch, smooth toon and LumioSobelEdgeDetectionFilter2 entries each bind
    // "setThreshold:" and "setQuantizationLevels:" to their own class. Smooth toon also adds a
    // blur size.
    registry.addSetter("LumioGlowFilter2", "setThreshold:", &LumioGlowFilter2::setThreshold);
    registry.addSetter("LumioGlowFilter2", "setQuantizationLevels:", &LumioGlowFilter2::setQuantizationLevels);
    registry.addFilter<LumioGridFilter>("LumioGridFilter");
    registry.addFilter<LumioHalftoneColorFilter>("LumioHalftoneColorFilter");
    // Both halftone filters and the polka dot filter set fractional pixel width through
    // LumioPixellateFilter::setFractionalWidthOfAPixel. The position pixellate filter uses its own
    // method of that name instead.
    registry.addSetter("LumioHalftoneColorFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellateFilter::setFractionalWidthOfAPixel);
    registry.addFilter<LumioHalftoneFilter>("LumioHalftoneFilter");
    registry.addSetter("LumioHalftoneFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellateFilter::setFractionalWidthOfAPixel);
    registry.addFilter<LumioHighPassFilter>("LumioHighPassFilter");
    // The high-pass and low-pass filters each get "setFilterStrength:" from their own class. The
    // motion detector's comparable setting is under a different selector,
    // "setLowPassFilterStrength:".
    registry.addSetter("LumioHighPassFilter", "setFilterStrength:", &LumioHighPassFilter::setFilterStrength);
    registry.addFilter<LumioJFAVoronoiFilter>("LumioJFAVoronoiFilter");
    registry.addFilter<LumioLanczosResamplingFilter>("LumioLanczosResamplingFilter");
    registry.addFilter<LumioLineGenerator>("LumioLineGenerator");
    registry.addSetter("LumioLineGenerator", "setLineWidth:", &LumioLineGenerator::setLineWidth);
    registry.addFilter<LumioLocalBinaryPatternFilter>("LumioLocalBinaryPatternFilter");
    registry.addFilter<LumioLowPassFilter>("LumioLowPassFilter");
    registry.addSetter("LumioLowPassFilter", "setFilterStrength:", &LumioLowPassFilter::setFilterStrength);
    registry.addFilter<LumioMedianFilter>("LumioMedianFilter");
    registry.addFilter<LumioMotionBlurFilter>("LumioMotionBlurFilter");
    // Motion blur takes a size and an angle. The zoom blur near the end takes a size and a center
    // instead, each bound to its own class.
    registry.addSetter("LumioMotionBlurFilter", "setBlurSize:", &LumioMotionBlurFilter::setBlurSize);
    registry.addSetter("LumioMotionBlurFilter", "setBlurAngle:", &LumioMotionBlurFilter::setBlurAngle);
    registry.addFilter<LumioNonMaximumSuppressionFilter>("LumioNonMaximumSuppressionFilter");
    registry.addFilter<LumioOpeningFilter>("LumioOpeningFilter");
    registry.addFilter<LumioPerlinNoiseFilter>("LumioPerlinNoiseFilter");
    registry.addSetter("LumioPerlinNoiseFilter", "setScale:", &LumioPerlinNoiseFilter::setScale);
    registry.addFilter<LumioPinchDistortionFilter>("LumioPinchDistortionFilter");
    registry.addSetter("LumioPinchDistortionFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioPinchDistortionFilter", "setScale:", &LumioCenteredDistortionFilter::setScale);
    registry.addSetter("LumioPinchDistortionFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioPinchDistortionFilter", "setAspectRatio:", &LumioCenteredDistortionFilter::setAspectRatio);
    registry.addFilter<LumioPixellatePositionFilter>("LumioPixellatePositionFilter");
    // All three of this filter's setters come from its own class, not from LumioPixellateFilter or
    // LumioCenteredDistortionFilter. Its "setCenter:" and "setRadius:" selectors are still spelled
    // the same as those the distortion entries use.
    registry.addSetter("LumioPixellatePositionFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellatePositionFilter::setFractionalWidthOfAPixel);
    registry.addSetter("LumioPixellatePositionFilter", "setCenter:", &LumioPixellatePositionFilter::setCenter);
    registry.addSetter("LumioPixellatePositionFilter", "setRadius:", &LumioPixellatePositionFilter::setRadius);
    registry.addFilter<LumioPolarPixellateFilter>("LumioPolarPixellateFilter");
    registry.addSetter("LumioPolarPixellateFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addFilter<LumioPolkaDotFilter>("LumioPolkaDotFilter");
    registry.addSetter("LumioPolkaDotFilter", "setDotScaling:", &LumioPolkaDotFilter::setDotScaling);
    registry.addSetter("LumioPolkaDotFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellateFilter::setFractionalWidthOfAPixel);
    registry.addFilter<LumioPrewittEdgeDetectionFilter>("LumioPrewittEdgeDetectionFilter");
    registry.addFilter<LumioRGBClosingFilter>("LumioRGBClosingFilter");
    registry.addFilter<LumioRGBDilationFilter>("LumioRGBDilationFilter");
    registry.addFilter<LumioRGBErosionFilter>("LumioRGBErosionFilter");
    registry.addFilter<LumioRGBOpeningFilter>("LumioRGBOpeningFilter");
    registry.addFilter<LumioSingleComponentFastBlurFilter>("LumioSingleComponentFastBlurFilter");
    // The blur size comes from LumioFastBlurFilter, a class this function does not itself
    // register.
    registry.addSetter("LumioSingleComponentFastBlurFilter", "setBlurSize:", &LumioFastBlurFilter::setBlurSize);
    registry.addFilter<LumioSingleComponentGaussianBlurFilter>("LumioSingleComponentGaussianBlurFilter");
    // This is the same LumioGaussianBlurFilter::setBlurSize pointer entered for the bilateral
    // filter.
    registry.addSetter("LumioSingleComponentGaussianBlurFilter", "setBlurSize:", &LumioGaussianBlurFilter::setBlurSize);
    registry.addFilter<LumioSketchFilter2>("LumioSketchFilter2");
    registry.addSetter("LumioSketchFilter2", "setThreshold:", &LumioSketchFilter2::setThreshold);
    registry.addSetter("LumioSketchFilter2", "setQuantizationLevels:", &LumioSketchFilter2::setQuantizationLevels);
    registry.addFilter<LumioSmoothToonFilter>("LumioSmoothToonFilter");
    registry.addSetter("LumioSmoothToonFilter", "setBlurSize:", &LumioSmoothToonFilter::setBlurSize);
    registry.addSetter("LumioSmoothToonFilter", "setThreshold:", &LumioSmoothToonFilter::setThreshold);
    registry.addSetter("LumioSmoothToonFilter",
                       "setQuantizationLevels:", &LumioSmoothToonFilter::setQuantizationLevels);
    registry.addFilter<LumioSobelEdgeDetectionFilter2>("LumioSobelEdgeDetectionFilter2");
    registry.addSetter("LumioSobelEdgeDetectionFilter2",
                       "setThreshold:", &LumioSobelEdgeDetectionFilter2::setThreshold);
    registry.addSetter("LumioSobelEdgeDetectionFilter2",
                       "setQuantizationLevels:", &LumioSobelEdgeDetectionFilter2::setQuantizationLevels);
    registry.addFilter<LumioSolidColorGenerator>("LumioSolidColorGenerator");
    registry.addFilter<LumioSpaceFilter>("LumioSpaceFilter");
    // "setSize:" is entered only for the space filter here.
    registry.addSetter("LumioSpaceFilter", "setSize:", &LumioSpaceFilter::setSize);
    registry.addFilter<LumioSphereRefractionFilter>("LumioSphereRefractionFilter");
    registry.addSetter("LumioSphereRefractionFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioSphereRefractionFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioSphereRefractionFilter",
                       "setRefractiveIndex:", &LumioSphereRefractionFilter::setRefractiveIndex);
    registry.addFilter<LumioStretchDistortionFilter>("LumioStretchDistortionFilter");
    registry.addSetter("LumioStretchDistortionFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addFilter<LumioThresholdEdgeDetectionFilter>("LumioThresholdEdgeDetectionFilter");
    registry.addSetter("LumioThresholdEdgeDetectionFilter",
                       "setThreshold:", &LumioThresholdEdgeDetectionFilter::setThreshold);
    registry.addFilter<LumioThresholdSketchFilter>("LumioThresholdSketchFilter");
    // The threshold sketch filter borrows LumioThresholdEdgeDetectionFilter::setThreshold, the
    // same pointer entered just above for the threshold edge detection filter, so both names set
    // their threshold through one method.
    registry.addSetter("LumioThresholdSketchFilter", "setThreshold:", &LumioThresholdEdgeDetectionFilter::setThreshold);
    registry.addFilter<LumioThresholdedNonMaximumSuppressionFilter>("LumioThresholdedNonMaximumSuppressionFilter");
    // This filter takes a single threshold from its own class, unlike the directional suppression
    // filter, which takes upper and lower thresholds plus texel sizes.
    registry.addSetter("LumioThresholdedNonMaximumSuppressionFilter",
                       "setThreshold:", &LumioThresholdedNonMaximumSuppressionFilter::setThreshold);
    registry.addFilter<LumioTiltShiftFilter>("LumioTiltShiftFilter");
    registry.addSetter("LumioTiltShiftFilter", "setTopFocusLevel:", &LumioTiltShiftFilter::setTopFocusLevel);
    registry.addSetter("LumioTiltShiftFilter", "setBottomFocusLevel:", &LumioTiltShiftFilter::setBottomFocusLevel);
    registry.addSetter("LumioTiltShiftFilter", "setFocusFallOffRate:", &LumioTiltShiftFilter::setFocusFallOffRate);
    // Tilt shift has three focus settings of its own and takes its blur size from
    // LumioBlurredTwoInputFilter. The unsharp mask entry just below uses that same pointer.
    registry.addSetter("LumioTiltShiftFilter", "setBlurSize:", &LumioBlurredTwoInputFilter::setBlurSize);
    registry.addFilter<LumioUnsharpMaskFilter>("LumioUnsharpMaskFilter");
    registry.addSetter("LumioUnsharpMaskFilter", "setIntensity:", &LumioUnsharpMaskFilter::setIntensity);
    registry.addSetter("LumioUnsharpMaskFilter", "setBlurSize:", &LumioBlurredTwoInputFilter::setBlurSize);
    registry.addFilter<LumioVoronoiConsumerFilter>("LumioVoronoiConsumerFilter");
    registry.addFilter<LumioWeakPixelInclusionFilter>("LumioWeakPixelInclusionFilter");
    registry.addFilter<LumioXYDerivativeFilter>("LumioXYDerivativeFilter");
    registry.addFilter<LumioZoomBlurFilter>("LumioZoomBlurFilter");
    registry.addSetter("LumioZoomBlurFilter", "setBlurSize:", &LumioZoomBlurFilter::setBlurSize);
    registry.addSetter("LumioZoomBlurFilter", "setBlurCenter:", &LumioZoomBlurFilter::setBlurCenter);
    // The second byte-ordered run starts here and runs from LumioAverageColor to
    // LumioShiTomasiFeatureDetectionFilter.
    registry.addFilter<LumioAverageColor>("LumioAverageColor");
    registry.addFilter<LumioAverageLuminanceThresholdFilter>("LumioAverageLuminanceThresholdFilter");
    registry.addSetter("LumioAverageLuminanceThresholdFilter",
                       "setThresholdMultiplier:", &LumioAverageLuminanceThresholdFilter::setThresholdMultiplier);
    // No setter line follows Harris here. Its three setters, and those of the Noble and ShiTomasi
    // detectors, are added by the loop after the last addFilter.
    registry.addFilter<LumioHarrisCornerDetectionFilter>("LumioHarrisCornerDetectionFilter");
    registry.addFilter<LumioHistogramFilter>("LumioHistogramFilter");
    registry.addFilter<LumioHistogramGenerator>("LumioHistogramGenerator");
    registry.addFilter<LumioHoughTransformLineDetector>("LumioHoughTransformLineDetector");
    // The Hough detector takes two separate thresholds under distinct selectors: one for line
    // detection and one for edges.
    registry.addSetter("LumioHoughTransformLineDetector",
                       "setLineDetectionThreshold:", &LumioHoughTransformLineDetector::setLineDetectionThreshold);
    registry.addSetter("LumioHoughTransformLineDetector",
                       "setEdgeThreshold:", &LumioHoughTransformLineDetector::setEdgeThreshold);
    registry.addFilter<LumioLuminosity>("LumioLuminosity");
    registry.addFilter<LumioMosaicFilter>("LumioMosaicFilter");
    // Mosaic takes a tile set and a tile count as two one-argument setters, both bound to its own
    // class.
    registry.addSetter("LumioMosaicFilter", "setTileSet:", &LumioMosaicFilter::setTileSet);
    registry.addSetter("LumioMosaicFilter", "setNumTiles:", &LumioMosaicFilter::setNumTiles);
    registry.addFilter<LumioMotionDetector>("LumioMotionDetector");
    // This is the motion detector's only setting, and no other class here uses this selector.
    registry.addSetter("LumioMotionDetector",
                       "setLowPassFilterStrength:", &LumioMotionDetector::setLowPassFilterStrength);
    registry.addFilter<LumioNobleCornerDetectionFilter>("LumioNobleCornerDetectionFilter");
    registry.addFilter<LumioParallelCoordinateLineTransformFilter>("LumioParallelCoordinateLineTransformFilter");
    registry.addFilter<LumioShiTomasiFeatureDetectionFilter>("LumioShiTomasiFeatureDetectionFilter");
    // The three corner detectors share the Harris filter's settings.
    for (const char* detector : {"LumioHarrisCornerDetectionFilter", "LumioNobleCornerDetectionFilter",
                                 "LumioShiTomasiFeatureDetectionFilter"}) {
        // Each pointer names a method of LumioHarrisCornerDetectionFilter and is entered under all
        // three class names. The loop therefore adds 3 detectors × 3 selectors = 9 setter entries,
        // after all three classes have gone through addFilter.
        registry.addSetter(detector, "setBlurSize:", &LumioHarrisCornerDetectionFilter::setBlurSize);
        registry.addSetter(detector, "setSensitivity:", &LumioHarrisCornerDetectionFilter::setSensitivity);
        registry.addSetter(detector, "setThreshold:", &LumioHarrisCornerDetectionFilter::setThreshold);
    }
}

// Returns a reference to a function-local static built on the first call. C++ runs that
// initializer once even if threads race on the first call, and later calls return the same vector
// without building a registry.
const std::vector<std::string>& stockKernelIIClassNames()
{
    // Read back from the registration, so that the two cannot differ.
    static const std::vector<std::string> names = [] {
        // The registry lives only inside the lambda. Its class names are returned by value into
        // the static, and the registry and all its setter entries are then destroyed.
        LumioFilterRegistry registry;
        // Every addFilter and addSetter call above runs once more here, on the first call only,
        // and the setter entries it makes are discarded.
        addStockKernelsII(registry);
        // The names come back in whatever order classNames yields, and this function does not sort
        // them.
        return registry.classNames();
    }();
    // The reference stays valid until program exit, so callers may keep it. The vector is const
    // and cannot be changed through it.
    return names;
}
