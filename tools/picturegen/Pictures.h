#pragma once
#include "platform/graphics/Image.h"

#include <functional>
#include <string>
#include <vector>

// The application's pictures that no artwork file of ours exists for, drawn by code: the custom alerts'
// panel and buttons, and the round buttons' icons. Each is drawn at one pixel per point.
struct Picture {
    std::string fileName;
    std::function<Image()> draw;
};

const std::vector<Picture>& applicationPictures();
