/*
 * Holds GLSL ES shader sources that kernels pair. Each vertex shader copies position straight into
 * gl_Position, so the quad's vertices must already be in clip space, and it passes the .xy of each
 * texture-coordinate attribute on as a varying. The nearby-texel shaders also compute neighbour
 * coordinates once per vertex from the texelWidth and texelHeight uniforms. GL starts uniforms at
 * zero, so until they are set every neighbour equals the centre; with 1/640 for a 640-wide frame,
 * leftTextureCoordinate is x − 1/640. Top neighbours subtract texelHeight, so top means smaller y.
 * Being inline constexpr, each pointer has one definition program-wide.
 */
#pragma once

// The shader vocabulary every kernel shares: the standard vertex shader hands the fragment shader
// "textureCoordinate"; a kernel's fragment shader reads "inputImageTexture" there and may declare more uniforms.

inline constexpr const char* kLumioVertexShaderString =
    "attribute vec4 position; attribute vec4 inputTextureCoordinate; varying vec2 textureCoordinate; "
    "void main() { gl_Position = position; textureCoordinate = inputTextureCoordinate.xy; }";

// Copies the input texel unchanged, alpha included, so it pairs with kLumioVertexShaderString
// through the shared textureCoordinate varying. The varying is declared highp because a GLSL ES
// fragment shader has no default float precision. Its name and vec2 type must match the vertex
// shader's, or the program fails to link. A kernel that brings its own fragment shader for the
// standard vertex shader can read only textureCoordinate, the one varying that shader writes.
inline constexpr const char* kLumioPassthroughFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
    "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate); }";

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
    "vec2 widthHeightStep = vec2(texelWidth, texelHeight); vec2 widthNegativeHeightStep = vec2(texelWidth, -texelHeight); "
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
