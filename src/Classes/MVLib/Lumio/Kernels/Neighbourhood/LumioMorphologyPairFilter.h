#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

// Two morphology stages in a row, built with the same radius: opening (erode, then dilate) removes bright specks
// smaller than the radius, closing (dilate, then erode) fills dark ones.
template<class First, class Second>
class LumioMorphologyPairFilter : public LumioFilterGroup {
protected:
    explicit LumioMorphologyPairFilter(unsigned radius)
        : m_first(makeLumio<First>(radius)), m_second(makeLumio<Second>(radius))
    {
        addFilter(m_first);
        addFilter(m_second);
        m_first->addTarget(m_second);
        setInitialFilters({m_first});
        setTerminalFilter(m_second);
    }

    std::shared_ptr<First> m_first;
    std::shared_ptr<Second> m_second;
};
