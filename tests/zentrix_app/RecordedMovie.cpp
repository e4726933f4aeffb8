#include "tests/zentrix_app/RecordedMovie.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, read);
        pclose(pipe);
    }
    return text;
}

// The scene's horizon lies a tenth of the picture's half width below its middle, at the wide camera's field of view.
constexpr double horizonBelowMiddle = 0.1;

}

RecordedMovie RecordedMovie::read(const std::filesystem::path& movie)
{
    RecordedMovie read;
    const std::string quoted = "'" + movie.string() + "'";
    // ffprobe writes a frame's fields in its own order: the time, then the size.
    std::istringstream lines(output("ffprobe -v error -select_streams v:0 -show_entries "
                                    "frame=best_effort_timestamp_time,width,height -of csv=p=0 "
                                    + quoted + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        Frame frame;
        if (std::sscanf(line.c_str(), "%lf,%d,%d", &frame.time, &frame.width, &frame.height) == 3)
            read.frames.push_back(frame);
    }
    if (read.frames.empty())
        return read;
    // Each frame shrunk to 8 by 8: 'B' with a blue eighth at least, 'F' with no blue at all.
    constexpr size_t side = 8, cell = 3, smallBytes = side * side * cell;
    const std::string small = output("ffmpeg -v error -i " + quoted
                                     + " -vf scale=8:8 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    for (size_t index = 0; index < read.frames.size() && (index + 1) * smallBytes <= small.size(); ++index) {
        const auto* pixels = reinterpret_cast<const unsigned char*>(small.data() + index * smallBytes);
        size_t blue = 0;
        for (size_t at = 0; at < smallBytes; at += cell)
            blue += pixels[at + 2] > pixels[at] + 30;
        read.frames[index].camera = blue >= side * side / 8 ? 'B' : blue == 0 ? 'F' : '?';
    }
    // A column of each frame, two pixels wide (chroma comes in pairs), as it decodes: the ground is green, below a
    // pale sky and a yellow disc.
    const int width = read.frames.front().width, height = read.frames.front().height;
    const std::string column = output("ffmpeg -v error -i " + quoted + " -vf crop=2:" + std::to_string(height) + ":"
                                      + std::to_string(width * 3 / 4 / 2 * 2)
                                      + ":0 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t columnBytes = size_t(height) * 2 * cell;
    for (size_t index = 0; index < read.frames.size() && (index + 1) * columnBytes <= column.size(); ++index) {
        Frame& frame = read.frames[index];
        if (frame.width != width || frame.height != height)
            continue;
        const auto* pixels = reinterpret_cast<const unsigned char*>(column.data() + index * columnBytes);
        for (int row = height / 3; row < height && frame.horizonRow < 0; ++row) {
            const unsigned char* pixel = pixels + size_t(row) * 2 * cell;
            if (pixel[2] < 155 && pixel[0] < 160)
                frame.horizonRow = row;
        }
    }
    return read;
}

std::string RecordedMovie::cameras() const
{
    std::string cameras;
    for (const Frame& frame : frames)
        cameras += frame.camera;
    return cameras;
}

double RecordedMovie::horizonRowOf(int width, int height, double magnification)
{
    return (horizonBelowMiddle * magnification * width / height + 1) / 2 * height - 0.5;
}

double RecordedMovie::usualFrameGap() const
{
    std::vector<double> gaps;
    for (size_t index = 1; index < frames.size(); ++index)
        gaps.push_back(frames[index].time - frames[index - 1].time);
    if (gaps.empty())
        return 0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}
