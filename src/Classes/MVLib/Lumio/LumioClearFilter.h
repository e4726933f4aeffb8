#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Copies its input unchanged (applying its input rotation): the catalogue's "None", the head of the converters'
// graphs, the splitter at the head of many presets. With finishProcess it waits for the GPU after each frame.
class LumioClearFilter : public LumioFilter {
public:

    void informTargetsAboutNewFrameAtTime(const MediaTime& frameTime) override;

    bool finishProcess() const { return m_finishProcess; }
    void setFinishProcess(bool finish) { m_finishProcess = finish; }

protected:
    LumioClearFilter();

private:
    bool m_finishProcess = false;
};
