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

// How far a line of the ground's greens runs from its darkest to its lightest.
int contrastOf(const std::vector<int>& greens)
{
    if (greens.empty())
        return 0;
    const auto [low, high] = std::minmax_element(greens.begin(), greens.end());
    return *high - *low;
}

// The usual length of the runs of one tile along a line of the ground, from the green of each pixel (one tile's is
// darker than the other's): the runs cut by the line's ends left out. -1 without a whole run.
double usualTileRun(const std::vector<int>& greens)
{
    if (contrastOf(greens) < 15)
        return -1;
    const auto [low, high] = std::minmax_element(greens.begin(), greens.end());
    const int middle = (*low + *high) / 2;
    std::vector<double> runs;
    size_t start = 0;
    for (size_t at = 1; at <= greens.size(); ++at)
        if (at == greens.size() || (greens[at] > middle) != (greens[start] > middle)) {
            if (start > 0 && at < greens.size())
                runs.push_back(double(at - start));
            start = at;
        }
    if (runs.empty())
        return -1;
    std::nth_element(runs.begin(), runs.begin() + ptrdiff_t(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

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
    // A band of columns of each frame (chroma comes in pairs), as it decodes: the ground is green, below a pale sky and
    // a yellow disc. The horizon is read down its first column; the tiles down whichever of a few columns lies
    // farthest from their edges, where a column along an edge sees the two tiles blended.
    constexpr int band = 16;
    const auto mostContrasted = [](const std::vector<std::vector<int>>& lines) {
        return *std::max_element(lines.begin(), lines.end(),
                                 [](const auto& a, const auto& b) { return contrastOf(a) < contrastOf(b); });
    };
    const int width = read.frames.front().width, height = read.frames.front().height;
    const std::string column = output("ffmpeg -v error -i " + quoted + " -vf crop=" + std::to_string(band) + ":"
                                      + std::to_string(height) + ":" + std::to_string(width * 3 / 4 / 2 * 2)
                                      + ":0 -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t columnBytes = size_t(height) * band * cell;
    for (size_t index = 0; index < read.frames.size() && (index + 1) * columnBytes <= column.size(); ++index) {
        Frame& frame = read.frames[index];
        if (frame.width != width || frame.height != height)
            continue;
        const auto* pixels = reinterpret_cast<const unsigned char*>(column.data() + index * columnBytes);
        for (int row = height / 3; row < height && frame.horizonRow < 0; ++row) {
            const unsigned char* pixel = pixels + size_t(row) * band * cell;
            if (pixel[2] < 155 && pixel[0] < 160)
                frame.horizonRow = row;
        }
        if (frame.horizonRow >= 0) {
            std::vector<std::vector<int>> columns(band / 4);
            for (int row = frame.horizonRow + 2; row < height; ++row)
                for (size_t line = 0; line < columns.size(); ++line)
                    columns[line].push_back(pixels[(size_t(row) * band + line * 4) * cell + 1]);
            frame.tileHeight = usualTileRun(mostContrasted(columns));
        }
    }
    // A band of rows of each frame near its bottom, well into the ground and below every moving shape.
    const std::string rows = output("ffmpeg -v error -i " + quoted + " -vf crop=" + std::to_string(width) + ":"
                                    + std::to_string(band) + ":0:" + std::to_string((height * 15 / 16 - band) / 2 * 2)
                                    + " -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t rowsBytes = size_t(width) * band * cell;
    for (size_t index = 0; index < read.frames.size() && (index + 1) * rowsBytes <= rows.size(); ++index) {
        Frame& frame = read.frames[index];
        if (frame.width != width || frame.height != height)
            continue;
        std::vector<std::vector<int>> lines(band / 4);
        for (size_t line = 0; line < lines.size(); ++line)
            for (int x = 0; x < width; ++x)
                lines[line].push_back(static_cast<unsigned char>(
                    rows[index * rowsBytes + (line * 4 * size_t(width) + size_t(x)) * cell + 1]));
        frame.tileWidth = usualTileRun(mostContrasted(lines));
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

double RecordedMovie::usualFrameGap(size_t first, size_t end) const
{
    std::vector<double> gaps;
    for (size_t index = first + 1; index < std::min(end, frames.size()); ++index)
        gaps.push_back(frames[index].time - frames[index - 1].time);
    if (gaps.empty())
        return 0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}
