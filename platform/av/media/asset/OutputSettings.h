#pragma once

namespace av {

enum class VideoCodec { H264, JPEG };

// How a frame of other proportions than the settings' size is fitted to it.
enum class VideoScalingMode {
    Resize,             // stretched to fill it
    ResizeAspectFill,   // scaled alike both ways to cover it, what lies beyond cut off equally on both sides
};

// What a video input encodes to. Frames of another size are scaled to fill this one, as the scaling mode says.
struct VideoSettings {
    VideoCodec codec = VideoCodec::H264;
    int width = 0;
    int height = 0;
    VideoScalingMode scalingMode = VideoScalingMode::Resize;
    // JPEG picture quality from 0 (smallest) to 1 (best); below 0 the encoder's default.
    double quality = -1;
    // Bits per second; 0 lets the encoder choose (H.264 at constant quality).
    int averageBitRate = 0;
    // The frame rate the encoder plans its bits for.
    double expectedSourceFrameRate = 30;
};

enum class AudioFormat { AAC, LinearPCM };

// What an audio input encodes to (AAC) or stores (16-bit linear PCM, resampled when the appended audio differs).
struct AudioSettings {
    AudioFormat format = AudioFormat::AAC;
    double sampleRate = 44100;
    int channels = 1;
    int bitRate = 64000;
};

}
