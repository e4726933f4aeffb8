#pragma once

// libcurl's and OpenSSL's one-time set-up, which every use of either comes after, on whichever thread comes first.
// OpenSSL keeps its state to the end of the process instead of freeing it in an exit handler of its own: registered
// by the first use, which may come from a global queue's block after the queues registered their end, that clean-up
// would run before the queues' work ends, and free what a request still running on another thread uses.
namespace net {

void setUpLibraries();

}
