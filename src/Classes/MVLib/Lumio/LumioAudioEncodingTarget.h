#pragma once

// What a source's audio encoding target (the movie writer) answers to the source.
class LumioAudioEncodingTarget {
public:
    virtual ~LumioAudioEncodingTarget() = default;
    virtual void setHasAudioTrack(bool hasAudioTrack) = 0;
};
