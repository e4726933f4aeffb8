#pragma once
#include <memory>

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConvertItem.h"

class MVConverter;

// What the conversion queue hears of a converter.
class MVConverterDelegate {
public:
    virtual ~MVConverterDelegate() = default;
    virtual void converterProgress(MVConverter&, float /*fraction 0..1*/) {}
    // 0 done, 1 failed, 2 cancelled.
    virtual void converterEnded(MVConverter&, int /*result*/) {}
};

// The base of the photo and video converters: a job, a filter chain, a delegate.
class MVConverter : public std::enable_shared_from_this<MVConverter> {
public:
    virtual ~MVConverter() = default;

    virtual void start() {}
    virtual void cancel() {}
    virtual void pause() {}
    virtual void resume() {}

    std::shared_ptr<MVConverterDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MVConverterDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<MVConvertItem>& convertItem() const { return m_convertItem; }
    void setConvertItem(std::shared_ptr<MVConvertItem> item) { m_convertItem = std::move(item); }
    // A stage that is both an output and a target; a stage that takes no input is refused.
    const std::shared_ptr<LumioOutput>& filter() const { return m_filter; }
    virtual void setFilter(std::shared_ptr<LumioOutput> filter)
    {
        if (std::dynamic_pointer_cast<LumioInput>(filter))
            m_filter = std::move(filter);
    }

protected:
    MVConverter() = default;
    std::shared_ptr<LumioInput> filterInput() const { return std::dynamic_pointer_cast<LumioInput>(m_filter); }

    std::shared_ptr<LumioOutput> m_filter;

private:
    std::weak_ptr<MVConverterDelegate> m_delegate;   // not retained
    std::shared_ptr<MVConvertItem> m_convertItem;
};
