/*
 * Hands the subclass's fragment shader unchanged to the LumioFilter base.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioFadeGradientFilter.h"

LumioFadeGradientFilter::LumioFadeGradientFilter(const std::string& fragmentShader) : LumioFilter(fragmentShader) {}
