#pragma once

class LumioFilterRegistry;

// Enters the stock kernels, their composites and their one-argument setters into the registry.
void addStockKernels(LumioFilterRegistry& registry);
