// The form post and plain download of the China Post road. Both share the
// process-wide cookie store with web_request.
#pragma once

#include <string>

#include "net/web_request.h"

namespace kesvane {

// POST with exactly the header lines Content-Type, Referer and
// Content-Length (also for an empty body). The reply's body ends at its first
// zero byte. Only a reply that came whole (or cut at the bound) is a reply:
// anything else is a failure with its cause (kCancelledDetail when
// control.cancel ended it).
Outcome<HttpReply> post_form(const std::string& url, const std::string& referer,
                             const std::string& body, const RequestControl& control = {});

// Plain GET keeping every byte of the reply (images hold zero bytes); fails
// as post_form does.
Outcome<HttpReply> download_bytes(const std::string& url, const RequestControl& control = {});

} // namespace kesvane
