#pragma once
#include <string>

// Links from outside (push notifications, promotion entries) are followed only as web pages or store pages,
// never as another application's, or this one's own, URL.
namespace links {

// The scheme of an absolute address with a host, in lower case; empty for anything else.
std::string schemeOf(const std::string& address);

// An http, https or store ("itms-apps") address with a host.
bool isOpenable(const std::string& address);

// A store's number for an application: 1 to 20 decimal digits, nothing else, so that it is safe in a file name
// and in an address.
bool isStoreIdentifier(const std::string& value);

}
