// perform_exchange() and escape_form_value() as the program calls them: both
// go to libkesvane-exchange.so, loaded by the first call.
#include "loader/private_library.h"
#include "net/exchange_entry.h"
#include "net/secret_address.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace kesvane {

namespace {

const ExchangeFunctions* exchange_functions() {
    static const ExchangeFunctions* functions = nullptr;
    static std::once_flag loaded;
    // Exchanges start on worker threads as well as on the GUI thread.
    std::call_once(loaded, [] {
        std::string failure;
        if (void* library = load_private_library(kExchangeLibraryFile, failure)) {
            ::dlerror();
            if (auto* entry = reinterpret_cast<const ExchangeFunctions* (*)()>(
                    ::dlsym(library, kExchangeEntry))) {
                functions = entry();
                return;
            }
            const char* why = ::dlerror();
            failure = why != nullptr ? why : kExchangeEntry;
        }
        // Every exchange then fails as one that reached no server does.
        std::fprintf(stderr, "kesvane: %s\n", failure.c_str());
    });
    return functions;
}

} // namespace

HttpReply perform_exchange(const HttpRequest& request, const RequestControl& control) {
    if (request.carries_secret && !secret_may_travel_to(request.url)) {
        HttpReply refused;
        refused.failure = secret_refusal(request.url);
        return refused;
    }
    if (const ExchangeFunctions* functions = exchange_functions()) {
        return functions->perform(request, control);
    }
    HttpReply reply;
    reply.failure.detail = std::string(kExchangeLibraryFile) + " could not be loaded";
    return reply;
}

std::string escape_form_value(std::string_view text) {
    if (const ExchangeFunctions* functions = exchange_functions()) {
        return functions->escape_form_value(text);
    }
    return {};
}

} // namespace kesvane
