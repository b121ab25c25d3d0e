/*
 * Exports the library's function table: a C-linkage entry point returns a static table that points
 * at the libcurl exchange and a form-value escaper.
 */
#include "net/exchange_entry.h"

#include "net/curl/curl_exchange.h"

#include <curl/curl.h>

namespace kesvane {

// Returns an empty string both for empty input and when libcurl cannot escape the text.
std::string curl_escape_form_value(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The handle argument is ignored by libcurl since 7.82.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) {
        return {};
    }
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

} // namespace kesvane

// The static table lives for the whole process, so the returned pointer stays valid. Default
// visibility keeps the symbol findable by name once the library is loaded.
extern "C" __attribute__((visibility("default"))) const kesvane::ExchangeFunctions*
kesvane_exchange_functions() {
    static const kesvane::ExchangeFunctions functions{kesvane::perform_curl_exchange,
                                                      kesvane::curl_escape_form_value};
    return &functions;
}
