#pragma once
#include "platform/graphics/Image.h"

#include <string>

namespace ui {

// The platform's cached lookup of a bundle picture by name: "name" or "name.png" among the main bundle's
// resources, decoded once and kept for the life of the process; null when there is none.
Image imageNamed(const std::string& name);

}
