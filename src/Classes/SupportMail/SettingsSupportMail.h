#pragma once
#include <string>

// The Settings screen's support mail: its subject and the mail link used where no mail can be composed.
namespace settingsmail {

inline constexpr char subject[] = "Zentrix Comments";

// "mailto:<address>?cc= &subject=<subject>" with every character a URL cannot carry percent-encoded as UTF-8.
std::string mailLink(const std::string& address, const std::string& subject);

}
