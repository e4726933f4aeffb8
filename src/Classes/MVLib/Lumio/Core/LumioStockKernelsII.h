#pragma once
#include <string>
#include <vector>

class LumioFilterRegistry;

// Enters the stylise, neighbourhood, blur, distortion, generator and analysis kernels, their composites and their
// one-argument setters into the registry.
void addStockKernelsII(LumioFilterRegistry& registry);
// The class names addStockKernelsII enters, in name order.
const std::vector<std::string>& stockKernelIIClassNames();
