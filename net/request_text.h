// Making caller texts safe to put into a request: numbers and codes go into
// addresses as typed (so "&" still splits fields), and only what could not
// stand in a request line or a header line at all is escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// Where an address built from a typed number goes.
enum class AddressUse {
    // The program's own requests: bytes of Chinese characters go raw, as the
    // old HTTP routine sent them.
    request_line,
    // The result pane, whose addresses can carry no raw bytes: those bytes
    // go as %XX, and so do the few ASCII characters a strict URL parser
    // refuses, so that the pane takes the address without decoding or
    // re-encoding any of it.
    pane,
};

// The one encoder for addresses that hold a typed number. Spaces, control
// bytes and "#" (which would cut the rest of the address off as a fragment)
// become %XX; every other ASCII byte, "%" and "&" included, stays as typed.
// For the pane, bytes of 0x80 and above become %XX too, as do the
// characters " < > \ ^ ` { | }. A "%" stays for the pane only where it
// starts an escape that URL parsers keep as written (two hex digits that do
// not stand for a letter, a digit or "-._~"; "%41" would be read as "A");
// elsewhere it becomes "%25", so that the server decodes what was typed.
std::string escape_address(std::string_view address, AddressUse use);

// escape_address for the program's own requests.
std::string escape_for_request_line(std::string_view address);

// Percent-encodes control bytes, so that a value cannot break its header line
// into two.
std::string escape_for_header_value(std::string_view value);

// "Name: value", or "Name;" for an empty value (libcurl sends that as the
// empty header line "Name:", whereas "Name:" alone would drop the header).
std::string header_line(std::string_view name, std::string_view value);

// The lines of a header block, split at CR and LF; empty lines are dropped.
// A line "Name:" with no value is written "Name;", which libcurl sends as an
// empty header line instead of taking it as an order to drop the header.
std::vector<std::string> split_header_block(std::string_view block);

} // namespace kesvane
