#include "src/Classes/SupportMail/SettingsSupportMail.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace settingsmail {

std::string mailLink(const std::string& address, const std::string& subject)
{
    const std::string text = "mailto:" + address + "?cc= &subject=" + subject;
    // Letters, digits and the characters a URL uses for its own structure stay; everything else is escaped.
    constexpr std::string_view kept = "-_.~!*'();:@&=+$,/?#[]%";
    std::string link;
    for (unsigned char c : text) {
        if (std::isalnum(c) || kept.find(char(c)) != std::string_view::npos) {
            link += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            link += escaped;
        }
    }
    return link;
}

}
