#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A Turbo movie as ffprobe and ffmpeg read it, frame by frame: each frame's size and time, and what it shows of the
// simulated camera's scene (a blue sky over a checked ground of square tiles for a back camera, a warm room for the
// front one).
struct RecordedMovie {
    struct Frame {
        int width = 0, height = 0;
        double time = 0;
        // 'B' the back camera's sky, 'F' the front camera's room, '?' neither.
        char camera = '?';
        // The first row of the ground down a column three quarters across, where the shapes that move never reach
        // below the horizon; -1 where none is seen.
        int horizonRow = -1;
        // The ground's tiles, as wide as they are tall in a frame of the scene's own proportions: their usual width
        // along a row near the bottom, and their usual height down that column; -1 where none is seen.
        double tileWidth = -1, tileHeight = -1;
    };
    std::vector<Frame> frames;

    static RecordedMovie read(const std::filesystem::path& movie);

    // Each frame's camera, in order.
    std::string cameras() const;
    // The row of the horizon in a frame of this size that shows the scene at `magnification` (the back wide camera's
    // field of view is 1) in its own proportions: a picture of other proportions squeezed to this size has it
    // elsewhere.
    static double horizonRowOf(int width, int height, double magnification);
    // The time between most frames (their median gap), in seconds, of those from `first` up to `end` (the last).
    double usualFrameGap(size_t first = 0, size_t end = SIZE_MAX) const;
};
