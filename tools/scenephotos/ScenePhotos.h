#pragma once
#include "platform/foundation/Result.h"

class PhotoManager;

// Adds `count` photos of the synthetic scene (each a moment apart, so the shapes move from photo to photo) to
// one new group of the store, as JPEG files of `width` x `height` pixels held upright, the way the camera stores
// them.
Result<void> addScenePhotos(PhotoManager& store, int count, int width = 1080, int height = 1440);
