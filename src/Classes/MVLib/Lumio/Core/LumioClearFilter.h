#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Copies its input unchanged (applying its input rotation): the catalogue's "None", the head of the converters'
// graphs, the splitter at the head of many presets. Set to pass frames, it hands its input texture on without
// drawing it whenever there is nothing to turn.
class LumioClearFilter : public LumioFilter {
public:
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;

    // Only for a stage whose input stays unchanged until the stages after it have drawn from it.
    bool passesFrames() const { return m_passesFrames; }
    void setPassesFrames(bool passes) { m_passesFrames = passes; }
    bool canPassFrame() override;
    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;

protected:
    LumioClearFilter();

private:
    bool copyTexture(GLuint sourceTexture);

    bool m_passesFrames = false;
};
