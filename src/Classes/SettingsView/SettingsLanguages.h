#pragma once
#include <string>
#include <vector>

// The interface languages the Settings screen offers, stored for the next start.
namespace settingslanguages {

struct Choice {
    const char* title;   // translated when shown
    const char* code;
};

// The Chinese scripts go by their standard language tags, the ones the rest of the application compares with.
inline const std::vector<Choice>& choices()
{
    static const std::vector<Choice> list = {{"English", "en"},
                                             {"Italian", "it"},
                                             {"French", "fr"},
                                             {"Spanish", "es"},
                                             {"Chinese Tranditional", "zh-Hant"},
                                             {"Chinese Simplified", "zh-Hans"}};
    return list;
}

}
