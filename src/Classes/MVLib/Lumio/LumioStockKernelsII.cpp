/*
 * Enters the second batch of stock kernels into a LumioFilterRegistry. Each addFilter line files a
 * class under a literal name, and each addSetter line files a one-argument setter under that same
 * name and a colon-ended selector. Every addSetter here comes after its class's addFilter line.
 * Many setters point at a base class's member, such as LumioCenteredDistortionFilter::setRadius,
 * so one function serves several kernels. stockKernelIIClassNames runs this same registration once
 * into a throwaway registry and keeps the names it reports, so that list follows this function
 * with no second copy to maintain.
 */
#include "src/Classes/MVLib/Lumio/LumioStockKernelsII.h"

#include "src/Classes/MVLib/Lumio/Lumio3x3ConvolutionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioAdaptiveThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/LumioAverageColor.h"
#include "src/Classes/MVLib/Lumio/LumioAverageLuminanceThresholdFilter.h"
#include "src/Classes/MVLib/Lumio/LumioBilateralFilter.h"
#include "src/Classes/MVLib/Lumio/LumioBlurredTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/LumioBoxBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioBulgeDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioCannyEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioCenteredDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioClosingFilter.h"
#include "src/Classes/MVLib/Lumio/LumioCrosshairGenerator.h"
#include "src/Classes/MVLib/Lumio/LumioCrosshatchFilter.h"
#include "src/Classes/MVLib/Lumio/LumioDilationFilter.h"
#include "src/Classes/MVLib/Lumio/LumioDirectionalNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioDirectionalSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioEmbossFilter.h"
#include "src/Classes/MVLib/Lumio/LumioErosionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioExtrudeFilter.h"
#include "src/Classes/MVLib/Lumio/LumioFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioFilterRegistry.h"
#include "src/Classes/MVLib/Lumio/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioGaussianBlurPositionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioGlassSphereFilter.h"
#include "src/Classes/MVLib/Lumio/LumioGlowFilter2.h"
#include "src/Classes/MVLib/Lumio/LumioGridFilter.h"
#include "src/Classes/MVLib/Lumio/LumioHalftoneColorFilter.h"
#include "src/Classes/MVLib/Lumio/LumioHalftoneFilter.h"
#include "src/Classes/MVLib/Lumio/LumioHarrisCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioHighPassFilter.h"
#include "src/Classes/MVLib/Lumio/LumioHistogramFilter.h"
#include "src/Classes/MVLib/Lumio/LumioHistogramGenerator.h"
#include "src/Classes/MVLib/Lumio/LumioHoughTransformLineDetector.h"
#include "src/Classes/MVLib/Lumio/LumioJFAVoronoiFilter.h"
#include "src/Classes/MVLib/Lumio/LumioLanczosResamplingFilter.h"
#include "src/Classes/MVLib/Lumio/LumioLineGenerator.h"
#include "src/Classes/MVLib/Lumio/LumioLocalBinaryPatternFilter.h"
#include "src/Classes/MVLib/Lumio/LumioLowPassFilter.h"
#include "src/Classes/MVLib/Lumio/LumioLuminosity.h"
#include "src/Classes/MVLib/Lumio/LumioMedianFilter.h"
#include "src/Classes/MVLib/Lumio/LumioMosaicFilter.h"
#include "src/Classes/MVLib/Lumio/LumioMotionBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioMotionDetector.h"
#include "src/Classes/MVLib/Lumio/LumioNobleCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/LumioParallelCoordinateLineTransformFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPerlinNoiseFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPinchDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPixellatePositionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPolarPixellateFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPolkaDotFilter.h"
#include "src/Classes/MVLib/Lumio/LumioPrewittEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioRGBClosingFilter.h"
#include "src/Classes/MVLib/Lumio/LumioRGBDilationFilter.h"
#include "src/Classes/MVLib/Lumio/LumioRGBErosionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioRGBOpeningFilter.h"
#include "src/Classes/MVLib/Lumio/LumioShiTomasiFeatureDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioSingleComponentFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioSingleComponentGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/LumioSketchFilter2.h"
#include "src/Classes/MVLib/Lumio/LumioSmoothToonFilter.h"
#include "src/Classes/MVLib/Lumio/LumioSobelEdgeDetectionFilter2.h"
#include "src/Classes/MVLib/Lumio/LumioSolidColorGenerator.h"
#include "src/Classes/MVLib/Lumio/LumioSpaceFilter.h"
#include "src/Classes/MVLib/Lumio/LumioSphereRefractionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioStretchDistortionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioThresholdEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioThresholdSketchFilter.h"
#include "src/Classes/MVLib/Lumio/LumioThresholdedNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioTiltShiftFilter.h"
#include "src/Classes/MVLib/Lumio/LumioUnsharpMaskFilter.h"
#include "src/Classes/MVLib/Lumio/LumioVoronoiConsumerFilter.h"
#include "src/Classes/MVLib/Lumio/LumioWeakPixelInclusionFilter.h"
#include "src/Classes/MVLib/Lumio/LumioXYDerivativeFilter.h"
#include "src/Classes/MVLib/Lumio/LumioZoomBlurFilter.h"

// Fills the given registry in place and keeps no state of its own. Calling it twice on one
// registry enters every name and setter a second time, with whatever the registry does on
// duplicates.
void addStockKernelsII(LumioFilterRegistry& registry)
{
    // The name is a string literal, not derived from the type, so renaming a class leaves its
    // entry under the old string until this literal changes too. No setter is entered for the 3x3
    // convolution in this file.
    registry.addFilter<Lumio3x3ConvolutionFilter>("Lumio3x3ConvolutionFilter");
    registry.addFilter<LumioAdaptiveThresholdFilter>("LumioAdaptiveThresholdFilter");
    // Setters are keyed by the class-name string, so this first argument must equal the addFilter
    // string above character for character. The selector keeps the trailing colon of a
    // one-argument setter.
    registry.addSetter("LumioAdaptiveThresholdFilter", "setBlurSize:", &LumioAdaptiveThresholdFilter::setBlurSize);
    registry.addFilter<LumioBilateralFilter>("LumioBilateralFilter");
    registry.addSetter("LumioBilateralFilter",
                       "setDistanceNormalizationFactor:", &LumioBilateralFilter::setDistanceNormalizationFactor);
    // The blur size comes from LumioGaussianBlurFilter's member, not from LumioBilateralFilter;
    // the distance factor above is the bilateral class's own.
    registry.addSetter("LumioBilateralFilter", "setBlurSize:", &LumioGaussianBlurFilter::setBlurSize);
    registry.addFilter<LumioBoxBlurFilter>("LumioBoxBlurFilter");
    registry.addSetter("LumioBoxBlurFilter", "setBlurSize:", &LumioBoxBlurFilter::setBlurSize);
    // Bulge and pinch get all four LumioCenteredDistortionFilter setters: radius, scale, center
    // and aspect ratio. Glass sphere and sphere refraction get only radius and center from that
    // base, and stretch and polar pixellate get only center.
    registry.addFilter<LumioBulgeDistortionFilter>("LumioBulgeDistortionFilter");
    registry.addSetter("LumioBulgeDistortionFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioBulgeDistortionFilter", "setScale:", &LumioCenteredDistortionFilter::setScale);
    registry.addSetter("LumioBulgeDistortionFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioBulgeDistortionFilter", "setAspectRatio:", &LumioCenteredDistortionFilter::setAspectRatio);
    // Canny takes its blur size and both thresholds through its own members. The directional
    // non-maximum suppression kernel below has upper and lower thresholds of its own, registered
    // under its name.
    registry.addFilter<LumioCannyEdgeDetectionFilter>("LumioCannyEdgeDetectionFilter");
    registry.addSetter("LumioCannyEdgeDetectionFilter", "setBlurSize:", &LumioCannyEdgeDetectionFilter::setBlurSize);
    registry.addSetter("LumioCannyEdgeDetectionFilter",
                       "setUpperThreshold:", &LumioCannyEdgeDetectionFilter::setUpperThreshold);
    registry.addSetter("LumioCannyEdgeDetectionFilter",
                       "setLowerThreshold:", &LumioCannyEdgeDetectionFilter::setLowerThreshold);
    // Closing, dilation, erosion and opening, and their RGB forms, are entered with no setters at
    // all in this file.
    registry.addFilter<LumioClosingFilter>("LumioClosingFilter");
    registry.addFilter<LumioCrosshairGenerator>("LumioCrosshairGenerator");
    registry.addSetter("LumioCrosshairGenerator", "setCrosshairWidth:", &LumioCrosshairGenerator::setCrosshairWidth);
    registry.addFilter<LumioCrosshatchFilter>("LumioCrosshatchFilter");
    registry.addSetter("LumioCrosshatchFilter", "setCrossHatchSpacing:", &LumioCrosshatchFilter::setCrossHatchSpacing);
    registry.addSetter("LumioCrosshatchFilter", "setLineWidth:", &LumioCrosshatchFilter::setLineWidth);
    registry.addFilter<LumioDilationFilter>("LumioDilationFilter");
    registry.addFilter<LumioDirectionalNonMaximumSuppressionFilter>("LumioDirectionalNonMaximumSuppressionFilter");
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
    registry.addSetter("LumioEmbossFilter", "setIntensity:", &LumioEmbossFilter::setIntensity);
    registry.addFilter<LumioErosionFilter>("LumioErosionFilter");
    registry.addFilter<LumioExtrudeFilter>("LumioExtrudeFilter");
    registry.addSetter("LumioExtrudeFilter", "setIntensity:", &LumioExtrudeFilter::setIntensity);
    // All four of this kernel's setters are its own members, including setBlurSize, unlike the
    // bilateral entry, which borrows LumioGaussianBlurFilter's.
    registry.addFilter<LumioGaussianBlurPositionFilter>("LumioGaussianBlurPositionFilter");
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setBlurSize:", &LumioGaussianBlurPositionFilter::setBlurSize);
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setBlurCenter:", &LumioGaussianBlurPositionFilter::setBlurCenter);
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setBlurRadius:", &LumioGaussianBlurPositionFilter::setBlurRadius);
    registry.addSetter("LumioGaussianBlurPositionFilter",
                       "setAspectRatio:", &LumioGaussianBlurPositionFilter::setAspectRatio);
    // Glass sphere mixes two bases: radius and center from LumioCenteredDistortionFilter, and the
    // refractive index from LumioSphereRefractionFilter. Scale and aspect ratio are not entered
    // for it.
    registry.addFilter<LumioGlassSphereFilter>("LumioGlassSphereFilter");
    registry.addSetter("LumioGlassSphereFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioGlassSphereFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioGlassSphereFilter",
                       "setRefractiveIndex:", &LumioSphereRefractionFilter::setRefractiveIndex);
    // Glow 2, Sketch 2 and Sobel edge detection 2 each enter a threshold and a quantization-levels
    // setter through their own class's members. The smooth toon kernel adds a blur size to the
    // same pair.
    registry.addFilter<LumioGlowFilter2>("LumioGlowFilter2");
    registry.addSetter("LumioGlowFilter2", "setThreshold:", &LumioGlowFilter2::setThreshold);
    registry.addSetter("LumioGlowFilter2", "setQuantizationLevels:", &LumioGlowFilter2::setQuantizationLevels);
    registry.addFilter<LumioGridFilter>("LumioGridFilter");
    // Both halftone kernels and the polka-dot kernel set pixel width through
    // LumioPixellateFilter's member. LumioPixellatePositionFilter below uses its own member under
    // the same selector.
    registry.addFilter<LumioHalftoneColorFilter>("LumioHalftoneColorFilter");
    registry.addSetter("LumioHalftoneColorFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellateFilter::setFractionalWidthOfAPixel);
    registry.addFilter<LumioHalftoneFilter>("LumioHalftoneFilter");
    registry.addSetter("LumioHalftoneFilter",
                       "setFractionalWidthOfAPixel:", &LumioPixellateFilter::setFractionalWidthOfAPixel);
    // High pass and low pass each take a filter strength through their own class. The motion
    // detector takes its low-pass strength under a different selector, setLowPassFilterStrength:.
    registry.addFilter<LumioHighPassFilter>("LumioHighPassFilter");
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
    registry.addSetter("LumioMotionBlurFilter", "setBlurSize:", &LumioMotionBlurFilter::setBlurSize);
    registry.addSetter("LumioMotionBlurFilter", "setBlurAngle:", &LumioMotionBlurFilter::setBlurAngle);
    registry.addFilter<LumioNonMaximumSuppressionFilter>("LumioNonMaximumSuppressionFilter");
    registry.addFilter<LumioOpeningFilter>("LumioOpeningFilter");
    registry.addFilter<LumioPerlinNoiseFilter>("LumioPerlinNoiseFilter");
    // This setScale: is the Perlin class's own member, while bulge and pinch map the same selector
    // to LumioCenteredDistortionFilter::setScale. Because setters are keyed per class name, one
    // selector can reach different functions.
    registry.addSetter("LumioPerlinNoiseFilter", "setScale:", &LumioPerlinNoiseFilter::setScale);
    registry.addFilter<LumioPinchDistortionFilter>("LumioPinchDistortionFilter");
    registry.addSetter("LumioPinchDistortionFilter", "setRadius:", &LumioCenteredDistortionFilter::setRadius);
    registry.addSetter("LumioPinchDistortionFilter", "setScale:", &LumioCenteredDistortionFilter::setScale);
    registry.addSetter("LumioPinchDistortionFilter", "setCenter:", &LumioCenteredDistortionFilter::setCenter);
    registry.addSetter("LumioPinchDistortionFilter", "setAspectRatio:", &LumioCenteredDistortionFilter::setAspectRatio);
    // Its radius and center setters are the class's own members, not
    // LumioCenteredDistortionFilter's, even though the selectors match the distortion kernels'.
    registry.addFilter<LumioPixellatePositionFilter>("LumioPixellatePositionFilter");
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
    // The constructor hands its one-channel shader to LumioFastBlurFilter, so the blur size setter
    // is that base's member. The single-component Gaussian below likewise uses
    // LumioGaussianBlurFilter's.
    registry.addSetter("LumioSingleComponentFastBlurFilter", "setBlurSize:", &LumioFastBlurFilter::setBlurSize);
    registry.addFilter<LumioSingleComponentGaussianBlurFilter>("LumioSingleComponentGaussianBlurFilter");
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
    // Only the size is entered. setCount, which the header limits to at most 64 drawn copies, has
    // no entry here.
    registry.addSetter("LumioSpaceFilter", "setSize:", &LumioSpaceFilter::setSize);
    // Gets the same three setters as glass sphere: radius and center from the distortion base, and
    // the refractive index from its own class.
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
    // The threshold comes through LumioThresholdEdgeDetectionFilter's member, the same function
    // entered for the threshold edge detection kernel above.
    registry.addSetter("LumioThresholdSketchFilter", "setThreshold:", &LumioThresholdEdgeDetectionFilter::setThreshold);
    registry.addFilter<LumioThresholdedNonMaximumSuppressionFilter>("LumioThresholdedNonMaximumSuppressionFilter");
    registry.addSetter("LumioThresholdedNonMaximumSuppressionFilter",
                       "setThreshold:", &LumioThresholdedNonMaximumSuppressionFilter::setThreshold);
    registry.addFilter<LumioTiltShiftFilter>("LumioTiltShiftFilter");
    registry.addSetter("LumioTiltShiftFilter", "setTopFocusLevel:", &LumioTiltShiftFilter::setTopFocusLevel);
    registry.addSetter("LumioTiltShiftFilter", "setBottomFocusLevel:", &LumioTiltShiftFilter::setBottomFocusLevel);
    registry.addSetter("LumioTiltShiftFilter", "setFocusFallOffRate:", &LumioTiltShiftFilter::setFocusFallOffRate);
    // Tilt shift and unsharp mask both take their blur size from LumioBlurredTwoInputFilter. Their
    // focus and intensity setters are their own members.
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
    registry.addFilter<LumioAverageColor>("LumioAverageColor");
    registry.addFilter<LumioAverageLuminanceThresholdFilter>("LumioAverageLuminanceThresholdFilter");
    registry.addSetter("LumioAverageLuminanceThresholdFilter",
                       "setThresholdMultiplier:", &LumioAverageLuminanceThresholdFilter::setThresholdMultiplier);
    // Harris has no setters at this point; its three come from the loop at the end, which also
    // serves Noble and Shi-Tomasi.
    registry.addFilter<LumioHarrisCornerDetectionFilter>("LumioHarrisCornerDetectionFilter");
    registry.addFilter<LumioHistogramFilter>("LumioHistogramFilter");
    registry.addFilter<LumioHistogramGenerator>("LumioHistogramGenerator");
    registry.addFilter<LumioHoughTransformLineDetector>("LumioHoughTransformLineDetector");
    registry.addSetter("LumioHoughTransformLineDetector",
                       "setLineDetectionThreshold:", &LumioHoughTransformLineDetector::setLineDetectionThreshold);
    registry.addSetter("LumioHoughTransformLineDetector",
                       "setEdgeThreshold:", &LumioHoughTransformLineDetector::setEdgeThreshold);
    registry.addFilter<LumioLuminosity>("LumioLuminosity");
    registry.addFilter<LumioMosaicFilter>("LumioMosaicFilter");
    registry.addSetter("LumioMosaicFilter", "setTileSet:", &LumioMosaicFilter::setTileSet);
    registry.addSetter("LumioMosaicFilter", "setNumTiles:", &LumioMosaicFilter::setNumTiles);
    registry.addFilter<LumioMotionDetector>("LumioMotionDetector");
    registry.addSetter("LumioMotionDetector",
                       "setLowPassFilterStrength:", &LumioMotionDetector::setLowPassFilterStrength);
    registry.addFilter<LumioNobleCornerDetectionFilter>("LumioNobleCornerDetectionFilter");
    registry.addFilter<LumioParallelCoordinateLineTransformFilter>("LumioParallelCoordinateLineTransformFilter");
    registry.addFilter<LumioShiTomasiFeatureDetectionFilter>("LumioShiTomasiFeatureDetectionFilter");
    // The three corner detectors share the Harris filter's settings.
    for (const char* detector : {"LumioHarrisCornerDetectionFilter", "LumioNobleCornerDetectionFilter",
                                 "LumioShiTomasiFeatureDetectionFilter"}) {
        // The member pointers are Harris's, so the Noble and Shi-Tomasi entries call
        // LumioHarrisCornerDetectionFilter's functions. The strings in the list must equal the
        // addFilter literals above exactly, or these setters go under a name that no addFilter
        // line here uses.
        registry.addSetter(detector, "setBlurSize:", &LumioHarrisCornerDetectionFilter::setBlurSize);
        registry.addSetter(detector, "setSensitivity:", &LumioHarrisCornerDetectionFilter::setSensitivity);
        registry.addSetter(detector, "setThreshold:", &LumioHarrisCornerDetectionFilter::setThreshold);
    }
}

// The first call builds the list, and every later call returns a reference to the same vector. C++
// runs a function-local static's initialiser once even when threads race, and again only if it
// throws. The list covers only this batch, since addStockKernels is never called here.
const std::vector<std::string>& stockKernelIIClassNames()
{
    // Read back from the registration, so that the two cannot differ.
    static const std::vector<std::string> names = [] {
        // A fresh local registry, so the list holds only what addStockKernelsII enters and nothing
        // a caller's registry already contains.
        LumioFilterRegistry registry;
        addStockKernelsII(registry);
        // The lambda's deduced return type drops any reference, so the names are copied out before
        // the local registry is destroyed at the end of the lambda.
        return registry.classNames();
    }();
    return names;
}
