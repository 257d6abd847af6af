#pragma once

#include <curl/curl.h>

namespace qf::platform {

// libcurl's handles as the client makes them: every descriptor they open is
// close-on-exec, so a script host the client starts holds none of the
// client's connections. libcurl itself asks for no such flag.

// A multi handle, its own wake-up pair close-on-exec.
CURLM* newMultiHandle();

// An easy handle whose connections are close-on-exec from the moment they
// are opened.
CURL* newEasyHandle();

}  // namespace qf::platform
