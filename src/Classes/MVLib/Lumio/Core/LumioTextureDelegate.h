#pragma once

class LumioInput;

// The back channel by which a target tells its source that the source's texture may be freed.
class LumioTextureDelegate {
public:
    virtual ~LumioTextureDelegate() = default;
    virtual void textureNoLongerNeededForTarget(LumioInput& target) = 0;
};
