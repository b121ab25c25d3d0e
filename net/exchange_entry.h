// What the program finds in libkesvane-exchange.so, the library that holds
// its HTTP exchanges. libcurl brings some thirty libraries with it; loaded
// with the program they would be mapped and relocated before its window
// could appear, so the program loads them with the first exchange.
#pragma once

#include "net/http_exchange.h"

#include <string>
#include <string_view>

namespace kesvane {

struct ExchangeFunctions {
    HttpReply (*perform)(const HttpRequest& request, const RequestControl& control);
    std::string (*escape_form_value)(std::string_view text);
};

// The library's one entry point: extern "C" const ExchangeFunctions* kesvane_exchange_functions().
inline constexpr char kExchangeEntry[] = "kesvane_exchange_functions";
inline constexpr char kExchangeLibraryFile[] = "libkesvane-exchange.so";

} // namespace kesvane
