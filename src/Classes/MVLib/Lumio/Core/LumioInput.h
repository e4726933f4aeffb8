#pragma once
#include <memory>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/gl/GLES2.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"

class LumioTextureDelegate;

// What a target of the pipeline's graph answers. Sources call these on the processing queue.
class LumioInput {
public:
    virtual ~LumioInput() = default;

    // A new frame is in the texture last given for that index.
    virtual void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) = 0;
    virtual void setInputTexture(GLuint texture, int textureIndex) = 0;
    // The source to tell when its texture is no longer needed (not retained).
    virtual void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex) = 0;
    // The index under which the next source should attach.
    virtual int nextAvailableTextureIndex() = 0;
    virtual void setInputSize(Size size, int textureIndex) = 0;
    // That input's texture is exactly the size last given (a source may give a picture's size for a larger
    // texture). Said after setInputSize, which forgets it; a filter may then sample that texture texel for pixel.
    virtual void setInputSizeIsTextureSize(int) {}
    virtual void setInputRotation(LumioRotationMode rotation, int textureIndex) = 0;
    // The largest output the target wants (0 x 0 for no limit).
    virtual Size maximumOutputSize() = 0;
    virtual void endProcessing() = 0;
    virtual bool shouldIgnoreUpdatesToThisTarget() const = 0;
    virtual bool enabled() const = 0;
    virtual void conserveMemoryForNextFrame() = 0;
    virtual bool wantsMonochromeInput() = 0;
    virtual void setCurrentlyReceivingMonochromeInput(bool monochrome) = 0;
};
