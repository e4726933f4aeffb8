#pragma once
#include <string>

#include "platform/graphics/Image.h"

// What the sheet feeds every kernel: the photo, and the overlay as the second picture of the blends.
struct KernelSheetSources {
    Image photo;
    Image overlay;
};

// One stock kernel's output, given the input its job needs: a kernel that reads a table, seeds, edges, two frames
// or points gets those, and the analysis kernels show what they found drawn over their input. Null when the class
// is not a stock kernel or a picture cannot be made.
Image kernelTile(const std::string& className, const KernelSheetSources& sources);
