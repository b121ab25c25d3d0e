// Where a key or a signature may be sent: over https only, or in the clear
// to this machine itself (the stand-in sites of the tests and the demo
// listen on 127.0.0.1). Checked before an exchange that carries one starts
// and again at every redirect it follows.
#pragma once

#include "text/outcome.h"

#include <string_view>

namespace kesvane {

// True for an "https://" address (scheme in any letter case), and for an
// "http://" address whose host is 127.0.0.1, [::1] or localhost; false for
// anything else, an address without a scheme too.
bool secret_may_travel_to(std::string_view url);

// The failure of an exchange refused because it would have sent a secret
// to `url`. Its detail names the scheme and host only: the rest of the
// address may hold the key.
Failure secret_refusal(std::string_view url);

// Whether `failure` is one secret_refusal made.
bool is_secret_refusal(const Failure& failure);

} // namespace kesvane
