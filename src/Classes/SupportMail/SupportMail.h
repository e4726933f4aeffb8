#pragma once
#include <string>

class Bundle;

// The support mail's text: what the user is asked for, then the facts that help answer (versions, model,
// storage, photo count).
namespace supportmail {

inline constexpr char subject[] = "Zentrix 6.99 Issues";
inline constexpr char bodyTemplate[] =
    "Please send us an email describing any problems you are having with Zentrix 6.99? Please include your name "
    "and country if possible. We personally answer every support email.<br/><br/><br/><b>---- System information "
    "to help us better understand your problem.</b> <br/>App Version: %@ <br/>iOS Version: %@ <br/>Model: %@ "
    "<br/>Free Storage: %0.2f GB free of %0.2fGB <br/>App Storage: %0.2f GB <br/>Photos in Library: %d <br/>";

struct Facts {
    std::string appVersion;
    std::string systemVersion;
    std::string model;
    double freeGB = 0;
    double totalGB = 0;
    double appGB = 0;
    long long photoCount = 0;
};

// The template in the bundle's language, filled in. A translation whose placeholders differ from the English
// template's (in number or kind) would misread the facts, so the English template serves instead.
std::string body(const Facts& facts, const Bundle& bundle);

}
