/*
 * Thin helpers over file status, a regular expression, the temporary folder and modal
 * presentation.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/Utilities.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/app/ViewController.h"

#include <regex>
#include <sys/stat.h>

uint64_t Utilities::getSizeOfFileAtPath(const std::filesystem::path& file)
{
    const Result<struct stat> attributes = beneath::status(file);
    return attributes ? uint64_t(attributes->st_size) : 0;
}

bool Utilities::isValidEmailAddress(const std::string& text)
{
    static const std::regex address(R"(\b[A-Z0-9._%-]+@[A-Z0-9.-]+\.[A-Z]{2,6}\b)",
                                    std::regex::ECMAScript | std::regex::icase);
    return std::regex_search(text, address);
}

std::filesystem::path Utilities::cacheFolderPath() { return paths::tmp() / "cch"; }

void Utilities::presentViewController(std::shared_ptr<ui::ViewController> controller, ui::ViewController& presenter)
{
    // The completion is empty, so nothing runs after the animation.
    presenter.presentViewController(std::move(controller), true, [] {});
}

void Utilities::dismissViewController(ui::ViewController& presenter)
{
    presenter.dismissViewController(true, [] {});
}
