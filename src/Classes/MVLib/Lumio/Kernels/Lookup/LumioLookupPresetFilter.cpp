/*
 * Builds a filter group around one lookup picture loaded by file name. The picture feeds the
 * second input of a lookup stage that is both the group's first and last stage. When no picture
 * comes back, a plain LumioFilter takes that place.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupPresetFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioLookupPicture.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

LumioLookupPresetFilter::LumioLookupPresetFilter(const std::string& className, const std::string& lookupFileName)
    : m_lookupImageSource(lumioLookupPicture(lookupFileName,
                                             "To use " + className + " you need to add " + lookupFileName
                                                 + " from Lumio/framework/Resources to your application bundle."))
{
    // Without a picture the group still needs a first and last stage, so one pass-through filter
    // fills both; m_lookupImageSource stays null and prepareForImageCapture skips it.
    if (!m_lookupImageSource) {
        auto passThrough = makeLumio<LumioFilter>();
        addFilter(passThrough);
        setInitialFilters({passThrough});
        setTerminalFilter(passThrough);
        return;
    }
    // The lookup stage is the group's only stage, kept through the initial and terminal stage references.
    auto lookupFilter = makeLumio<LumioLookupFilter>();
    m_lookupImageSource->addTarget(lookupFilter, 1);
    // Processed once here, so the picture reaches the lookup stage before the first frame.
    m_lookupImageSource->processImage();
    setInitialFilters({lookupFilter});
    setTerminalFilter(lookupFilter);
}

void LumioLookupPresetFilter::prepareForImageCapture()
{
    if (m_lookupImageSource)
        m_lookupImageSource->processImage();
    LumioFilterGroup::prepareForImageCapture();
}
