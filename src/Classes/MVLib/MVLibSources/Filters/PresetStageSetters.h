#pragma once
#include <memory>
#include <string>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

class LumioOutput;

// Applies a row's setting to a stage: through the pipeline's table of one-argument setters, or through this
// file's own table of what that table lacks (colours of three or four floats, counts, flags, a colour matrix)
// and of the stages made with an argument. Both tables are closed: a selector neither knows is refused.
namespace PresetStageSetters {

// False (logged) when no table has the selector for the class or the value has the wrong type.
bool apply(LumioOutput& stage, const std::string& className, const PresetSetting& setting);
// A stage made with its argument ("initWithRadius:"), or null (logged) when the table has no such maker.
std::shared_ptr<LumioOutput> construct(const std::string& className, const PresetSetting& setting);
bool isConstructor(const PresetSetting& setting);

}
