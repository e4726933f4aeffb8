/*
 * The constructor only hands the caller's fragment shader to LumioFilter.
 */
#include "src/Classes/MVLib/Lumio/LumioFadeGradientFilter.h"

LumioFadeGradientFilter::LumioFadeGradientFilter(const std::string& fragmentShader) : LumioFilter(fragmentShader) {}
