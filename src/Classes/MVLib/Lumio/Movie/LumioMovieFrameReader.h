#pragma once
#include <memory>

#include "platform/foundation/Geometry.h"
#include "platform/gl/GLName.h"
#include "platform/gl/GLTextureView.h"

namespace av {
class PixelBuffer;
}
class LumioOffscreenDrawing;

// The movie writer's read-back: the graph's frame into a BGRA pixel buffer of the movie's size. A texture of the
// movie's size is read as it stands; one of another size is first drawn to the movie's size, its channels
// swizzled to BGRA. Made, resized and destroyed on the owner's thread (its GL objects are made and deleted on the
// processing queue, which it waits for); told its input and read on the processing queue.
class LumioMovieFrameReader {
public:
    explicit LumioMovieFrameReader(Size size);
    ~LumioMovieFrameReader();
    LumioMovieFrameReader(const LumioMovieFrameReader&) = delete;
    LumioMovieFrameReader& operator=(const LumioMovieFrameReader&) = delete;

    void resize(Size size);
    void setInputTexture(GLuint texture) { m_inputTexture = GLTextureView(texture); }
    void setInputSize(Size size) { m_inputSize = size; }
    void readInto(av::PixelBuffer& buffer);

private:
    Size m_size;                                        // the movie's
    std::unique_ptr<LumioOffscreenDrawing> m_drawing;   // draws frames with their channels swizzled to BGRA
    GLFramebufferName m_readFramebuffer;                // reads input textures of the movie's size
    GLTextureView m_inputTexture;                       // the graph's output, borrowed
    Size m_inputSize;
};
