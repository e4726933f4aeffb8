/*
 * Fills in the support mail's body with a small formatter that walks the format string and checks
 * each placeholder against the next typed argument, giving nothing at the first mismatch. body()
 * tries the bundle's translation first, then the English template.
 */
#include "src/Classes/SupportMail/SupportMail.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

namespace supportmail {

namespace {

using Argument = std::variant<std::string, long long, double>;

// The platform's format string with %@ (text), %d (whole number) and %f (real, with flags, width and
// precision), taking the arguments in order; nullopt when a placeholder and its argument disagree.
std::optional<std::string> format(const std::string& text, const std::vector<Argument>& arguments)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Flags, width and precision are skipped, then any run of 'l' length letters; the next
        // character is the conversion.
        size_t end = i + 1;
        while (end < text.size() && std::strchr("-+ #0123456789.", text[end]))
            ++end;
        while (end < text.size() && text[end] == 'l')
            ++end;
        if (end >= text.size())
            return std::nullopt;
        const char conversion = text[end];
        // Only a bare "%%" is a literal percent; "%5%" reaches the argument checks, which no
        // argument passes, so the result is nullopt.
        if (conversion == '%' && end == i + 1) {
            out += '%';
            i = end;
            continue;
        }
        if (next >= arguments.size())
            return std::nullopt;
        const Argument& argument = arguments[next++];
        // The spec drops the 'l's and printf gets its own length: "%ld" becomes "%lld" for the
        // long long, and "%0.2f" with 3.14159 writes "3.14".
        std::string spec = text.substr(i, end - i);
        std::erase(spec, 'l');
        char buffer[128];
        if (conversion == '@' && end == i + 1 && std::holds_alternative<std::string>(argument)) {
            out += std::get<std::string>(argument);
        } else if ((conversion == 'd' || conversion == 'i') && std::holds_alternative<long long>(argument)) {
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), std::get<long long>(argument));
            out += buffer;
        } else if (conversion == 'f' && std::holds_alternative<double>(argument)) {
            std::snprintf(buffer, sizeof buffer, (spec + "f").c_str(), std::get<double>(argument));
            out += buffer;
        } else {
            return std::nullopt;
        }
        i = end;
    }
    // Arguments left over are also a mismatch, so a translation that drops a placeholder is
    // refused.
    if (next != arguments.size())
        return std::nullopt;
    return out;
}

}

std::string body(const Facts& facts, const Bundle& bundle)
{
    const std::vector<Argument> arguments = {facts.appVersion, facts.systemVersion, facts.model,     facts.freeGB,
                                             facts.totalGB,    facts.appGB,         facts.photoCount};
    // The template's three %@, three %0.2f and one %d follow the order of `arguments`; a
    // translation with %d where a %0.2f stood meets a double and is refused.
    if (auto translated = format(bundle.localizedString(bodyTemplate), arguments))
        return *translated;
    zlog::warning("The support mail's translation does not match its placeholders; English is used");
    return format(bodyTemplate, arguments).value_or(bodyTemplate);
}

}
