// The exchanges of libkesvane-exchange.so, on libcurl.
#pragma once

#include "net/http_exchange.h"

#include <string>
#include <string_view>

namespace kesvane {

HttpReply perform_curl_exchange(const HttpRequest& request, const RequestControl& control);

std::string curl_escape_form_value(std::string_view text);

} // namespace kesvane
