#pragma once
#include <string>

// The shader vocabulary every kernel shares: the standard vertex shader hands the fragment shader
// "textureCoordinate"; a kernel's fragment shader reads "inputImageTexture" there and may declare more uniforms.

inline constexpr const char* kLumioVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; varying vec2 textureCoordinate; "
    "void main() { gl_Position = position; textureCoordinate = inputTextureCoordinate.xy; }";

inline constexpr const char* kLumioPassthroughFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
    "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate); }";

// Each pixel's luminance as grey, alpha kept.
inline constexpr const char* kLumioLuminanceFragmentShaderString = R"(precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(vec3(dot(c.rgb, W)), c.a);
}
)";

// Two inputs: "inputTextureCoordinate2" becomes "textureCoordinate2" for "inputImageTexture2".
inline constexpr const char* kLumioTwoInputTextureVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "varying vec2 textureCoordinate; varying vec2 textureCoordinate2; "
    "void main() { gl_Position = position; textureCoordinate = inputTextureCoordinate.xy; "
    "textureCoordinate2 = inputTextureCoordinate2.xy; }";

// The eight neighbours of each pixel, one texel ("texelWidth", "texelHeight") apart.
inline constexpr const char* kLumioNearbyTexelSamplingVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; "
    "uniform highp float texelWidth; uniform highp float texelHeight; "
    "varying vec2 textureCoordinate; varying vec2 leftTextureCoordinate; varying vec2 rightTextureCoordinate; "
    "varying vec2 topTextureCoordinate; varying vec2 topLeftTextureCoordinate; varying vec2 topRightTextureCoordinate; "
    "varying vec2 bottomTextureCoordinate; varying vec2 bottomLeftTextureCoordinate; "
    "varying vec2 bottomRightTextureCoordinate; "
    "void main() { gl_Position = position; "
    "vec2 widthStep = vec2(texelWidth, 0.0); vec2 heightStep = vec2(0.0, texelHeight); "
    "vec2 widthHeightStep = vec2(texelWidth, texelHeight); vec2 widthNegativeHeightStep = vec2(texelWidth, "
    "-texelHeight); "
    "textureCoordinate = inputTextureCoordinate.xy; "
    "leftTextureCoordinate = inputTextureCoordinate.xy - widthStep; "
    "rightTextureCoordinate = inputTextureCoordinate.xy + widthStep; "
    "topTextureCoordinate = inputTextureCoordinate.xy - heightStep; "
    "topLeftTextureCoordinate = inputTextureCoordinate.xy - widthHeightStep; "
    "topRightTextureCoordinate = inputTextureCoordinate.xy + widthNegativeHeightStep; "
    "bottomTextureCoordinate = inputTextureCoordinate.xy + heightStep; "
    "bottomLeftTextureCoordinate = inputTextureCoordinate.xy - widthNegativeHeightStep; "
    "bottomRightTextureCoordinate = inputTextureCoordinate.xy + widthHeightStep; }";

// The four direct neighbours of each pixel in both inputs.
inline constexpr const char* kLumioTwoInputNearbyTexelSamplingVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; attribute vec4 inputTextureCoordinate2; "
    "uniform highp float texelWidth; uniform highp float texelHeight; "
    "varying vec2 textureCoordinate; varying vec2 leftTextureCoordinate; varying vec2 rightTextureCoordinate; "
    "varying vec2 topTextureCoordinate; varying vec2 bottomTextureCoordinate; "
    "varying vec2 textureCoordinate2; varying vec2 leftTextureCoordinate2; varying vec2 rightTextureCoordinate2; "
    "varying vec2 topTextureCoordinate2; varying vec2 bottomTextureCoordinate2; "
    "void main() { gl_Position = position; "
    "vec2 widthStep = vec2(texelWidth, 0.0); vec2 heightStep = vec2(0.0, texelHeight); "
    "textureCoordinate = inputTextureCoordinate.xy; "
    "leftTextureCoordinate = inputTextureCoordinate.xy - widthStep; "
    "rightTextureCoordinate = inputTextureCoordinate.xy + widthStep; "
    "topTextureCoordinate = inputTextureCoordinate.xy - heightStep; "
    "bottomTextureCoordinate = inputTextureCoordinate.xy + heightStep; "
    "textureCoordinate2 = inputTextureCoordinate2.xy; "
    "leftTextureCoordinate2 = inputTextureCoordinate2.xy - widthStep; "
    "rightTextureCoordinate2 = inputTextureCoordinate2.xy + widthStep; "
    "topTextureCoordinate2 = inputTextureCoordinate2.xy - heightStep; "
    "bottomTextureCoordinate2 = inputTextureCoordinate2.xy + heightStep; }";

// The fragment side of kLumioNearbyTexelSamplingVertexShaderString: the nine coordinates and the input.
inline constexpr const char* kLumioNearbyTexelSamplingFragmentDeclarations =
    "varying highp vec2 textureCoordinate; varying highp vec2 leftTextureCoordinate; "
    "varying highp vec2 rightTextureCoordinate; varying highp vec2 topTextureCoordinate; "
    "varying highp vec2 topLeftTextureCoordinate; varying highp vec2 topRightTextureCoordinate; "
    "varying highp vec2 bottomTextureCoordinate; varying highp vec2 bottomLeftTextureCoordinate; "
    "varying highp vec2 bottomRightTextureCoordinate; uniform sampler2D inputImageTexture;\n";

// Nine taps, "blurCoordinates[0..8]", at -4 to 4 steps of ("texelWidthOffset", "texelHeightOffset"), the centre at
// index 4: the sampling of the separable two-pass kernels (a pass with only a height step samples down the picture).
inline constexpr const char* kLumioNineTapSamplingVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; "
    "uniform float texelWidthOffset; uniform float texelHeightOffset; varying vec2 blurCoordinates[9]; "
    "void main() { gl_Position = position; vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset); "
    "blurCoordinates[0] = inputTextureCoordinate.xy - singleStepOffset * 4.0; "
    "blurCoordinates[1] = inputTextureCoordinate.xy - singleStepOffset * 3.0; "
    "blurCoordinates[2] = inputTextureCoordinate.xy - singleStepOffset * 2.0; "
    "blurCoordinates[3] = inputTextureCoordinate.xy - singleStepOffset; "
    "blurCoordinates[4] = inputTextureCoordinate.xy; "
    "blurCoordinates[5] = inputTextureCoordinate.xy + singleStepOffset; "
    "blurCoordinates[6] = inputTextureCoordinate.xy + singleStepOffset * 2.0; "
    "blurCoordinates[7] = inputTextureCoordinate.xy + singleStepOffset * 3.0; "
    "blurCoordinates[8] = inputTextureCoordinate.xy + singleStepOffset * 4.0; }";

// The fragment side of the five-tap separable blurs: the input and its centre and two taps either side.
inline constexpr const char* kLumioFiveTapFragmentDeclarations = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 centerTextureCoordinate;
varying highp vec2 oneStepLeftTextureCoordinate;
varying highp vec2 twoStepsLeftTextureCoordinate;
varying highp vec2 oneStepRightTextureCoordinate;
varying highp vec2 twoStepsRightTextureCoordinate;
)";

// Statements for a fragment shader with kLumioNearbyTexelSamplingFragmentDeclarations: the red of the eight
// neighbours as floats named after them (topLeft ... bottomRight).
inline constexpr const char* kLumioNearbyRedSamplesString =
    "float bottomLeft = texture2D(inputImageTexture, bottomLeftTextureCoordinate).r;\n"
    "float topRight = texture2D(inputImageTexture, topRightTextureCoordinate).r;\n"
    "float topLeft = texture2D(inputImageTexture, topLeftTextureCoordinate).r;\n"
    "float bottomRight = texture2D(inputImageTexture, bottomRightTextureCoordinate).r;\n"
    "float left = texture2D(inputImageTexture, leftTextureCoordinate).r;\n"
    "float right = texture2D(inputImageTexture, rightTextureCoordinate).r;\n"
    "float bottom = texture2D(inputImageTexture, bottomTextureCoordinate).r;\n"
    "float top = texture2D(inputImageTexture, topTextureCoordinate).r;\n";

// Four samples half a 2 x 2 block apart around each output texel: "texelWidth" and "texelHeight" either side.
inline constexpr const char* kLumioFourCornerSamplingVertexShaderString = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float texelWidth;
uniform float texelHeight;
varying vec2 upperLeftInputTextureCoordinate;
varying vec2 upperRightInputTextureCoordinate;
varying vec2 lowerLeftInputTextureCoordinate;
varying vec2 lowerRightInputTextureCoordinate;
void main()
{
    gl_Position = position;
    upperLeftInputTextureCoordinate = inputTextureCoordinate.xy + vec2(-texelWidth, -texelHeight);
    upperRightInputTextureCoordinate = inputTextureCoordinate.xy + vec2(texelWidth, -texelHeight);
    lowerLeftInputTextureCoordinate = inputTextureCoordinate.xy + vec2(-texelWidth, texelHeight);
    lowerRightInputTextureCoordinate = inputTextureCoordinate.xy + vec2(texelWidth, texelHeight);
}
)";

// The fragment side of kLumioFourCornerSamplingVertexShaderString: the four coordinates and the input.
inline constexpr const char* kLumioFourCornerSamplingFragmentDeclarations = R"(uniform sampler2D inputImageTexture;
varying highp vec2 upperLeftInputTextureCoordinate;
varying highp vec2 upperRightInputTextureCoordinate;
varying highp vec2 lowerLeftInputTextureCoordinate;
varying highp vec2 lowerRightInputTextureCoordinate;
)";

// The two inputs of a two-input kernel's fragment shader, with its precision.
inline constexpr const char* kLumioTwoInputFragmentDeclarations = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
)";

// The key colour of the chroma-key kernels (see LumioColorKeyed) and chromaDistance(c, key), the distance of two
// colours' chroma (Cb, Cr).
inline constexpr const char* kLumioColorKeyDeclarations =
    R"(mediump float chromaDistance(mediump vec3 c, mediump vec3 key)
{
    mediump float keyY = 0.2989 * key.r + 0.5866 * key.g + 0.1145 * key.b;
    mediump float Y = 0.2989 * c.r + 0.5866 * c.g + 0.1145 * c.b;
    return distance(vec2(0.7132 * (c.r - Y), 0.5647 * (c.b - Y)),
        vec2(0.7132 * (key.r - keyY), 0.5647 * (key.b - keyY)));
}
uniform mediump float thresholdSensitivity;
uniform mediump float smoothing;
uniform mediump vec3 colorToReplace;
)";

// The overlay blend of a colour (straight alpha) over a base: overlayComponent per component, overlayOf for rgb.
inline constexpr const char* kLumioOverlayBlendFunctions =
    R"(mediump float overlayComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
{
    if (2.0 * bx < ba)
        return 2.0 * ox * bx + ox * (1.0 - ba) + bx * (1.0 - oa);
    return oa * ba - 2.0 * (ba - bx) * (oa - ox) + ox * (1.0 - ba) + bx * (1.0 - oa);
}
mediump vec3 overlayOf(mediump vec4 base, mediump vec4 ov)
{
    return vec3(overlayComponent(base.r, base.a, ov.r, ov.a), overlayComponent(base.g, base.a, ov.g, ov.a),
        overlayComponent(base.b, base.a, ov.b, ov.a));
}
)";

// Luminosity of the non-separable blend modes (hue, saturation, colour, luminosity): lum, clipColor, setLum.
inline constexpr const char* kLumioBlendLuminosityFunctions = R"(highp float lum(highp vec3 c)
{
    return dot(c, vec3(0.3, 0.59, 0.11));
}
highp vec3 clipColor(highp vec3 c)
{
    highp float l = lum(c);
    highp float n = min(min(c.r, c.g), c.b);
    highp float x = max(max(c.r, c.g), c.b);
    if (n < 0.0)
        c = l + ((c - l) * l) / (l - n);
    if (x > 1.0)
        c = l + ((c - l) * (1.0 - l)) / (x - l);
    return c;
}
highp vec3 setLum(highp vec3 c, highp float l)
{
    return clipColor(c + (l - lum(c)));
}
)";

// Saturation of the hue and saturation blends: sat, setSat (after kLumioBlendLuminosityFunctions).
inline constexpr const char* kLumioBlendSaturationFunctions = R"(highp float sat(highp vec3 c)
{
    return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b);
}
// Decided on strict comparisons, so equal components fall to the later cases.
highp vec3 setSat(highp vec3 c, highp float s)
{
    if (c.r > c.g) {
        if (c.r > c.b) {
            if (c.g > c.b) {
                c.g = (c.g - c.b) * s / (c.r - c.b);
                c.b = 0.0;
            } else {
                c.b = (c.b - c.g) * s / (c.r - c.g);
                c.g = 0.0;
            }
            c.r = s;
        } else {
            c.r = (c.r - c.g) * s / (c.b - c.g);
            c.b = s;
            c.g = 0.0;
        }
    } else if (c.r > c.b) {
        c.r = (c.r - c.b) * s / (c.g - c.b);
        c.g = s;
        c.b = 0.0;
    } else if (c.g > c.b) {
        c.b = (c.b - c.r) * s / (c.g - c.r);
        c.g = s;
        c.r = 0.0;
    } else if (c.b > c.g) {
        c.g = (c.g - c.r) * s / (c.b - c.r);
        c.b = s;
        c.r = 0.0;
    } else {
        c = vec3(0.0);
    }
    return c;
}
)";

// A kernel's own shader text, or the default when the caller gave none.
inline std::string lumioShaderOrDefault(const std::string& text, const char* defaultText)
{
    return text.empty() ? std::string(defaultText) : text;
}
