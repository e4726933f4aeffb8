#pragma once
#include <string>
#include <vector>

class LumioFilterRegistry;

// Enters the stock kernels, their composites and their one-argument setters into the registry.
void addStockKernels(LumioFilterRegistry& registry);
// The class names addStockKernels enters, in name order.
const std::vector<std::string>& stockKernelClassNames();
