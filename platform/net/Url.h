#pragma once
#include "platform/foundation/Result.h"

#include <string>

namespace net {

// The parts of an absolute URL, as the platform's URL object answers them ("zentrix://ztintent" has the
// scheme "zentrix" and the host "ztintent"). Parts the URL lacks are empty; the port is 0 when none is given.
struct Url {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;   // "/" when the URL has a host and no path
    std::string query;

    // A malformed or relative URL is an error that says why.
    static Result<Url> parse(const std::string& text);
};

}
