/*
 * Builds the localized count of unreadable photos and adds it, on its own line, to the message
 * that closes a sharing action; nothing is added when every photo was read.
 */
#include "src/Classes/Sharing/UnreadablePhotos.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"

namespace unreadablephotos {

std::string sentence(size_t unreadable, size_t photos)
{
    if (unreadable == 0)
        return {};
    char text[160];
    std::snprintf(text, sizeof text, localized("%d of %d photos could not be read.").c_str(), int(unreadable),
                  int(photos));
    return text;
}

std::string appended(const std::string& message, size_t unreadable, size_t photos)
{
    const std::string counted = sentence(unreadable, photos);
    if (counted.empty())
        return message;
    // An empty message gets the sentence alone, with no leading newline.
    return message.empty() ? counted : message + "\n" + counted;
}

}
