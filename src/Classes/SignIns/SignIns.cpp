/*
 * Routes a URL handed to the application: the Flickr callback first, then the social network while
 * its login is under way; anything else is refused.
 */
#include "src/Classes/SignIns/SignIns.h"

#include "platform/foundation/Log.h"
#include "platform/net/Url.h"

namespace {

bool isFlickrCallback(const std::string& url)
{
    const std::string exact = FlickrSignIn::callbackURL;
    // A URL that only starts with the callback, without a following "?", is not taken as Flickr's.
    return url == exact || url.compare(0, exact.size() + 1, exact + "?") == 0;
}

}

bool SignIns::handleOpenURL(const std::string& url)
{
    if (isFlickrCallback(url))
        return m_flickr->handleCallbackURL(url);
    if (m_social->inFb())
        return m_social->handleOpenURL(url);
    Result<net::Url> parsed = net::Url::parse(url);
    zlog::warning("URL refused, no sign-in expects it: ", parsed ? parsed->scheme + "://" + parsed->host : "malformed");
    return false;
}
