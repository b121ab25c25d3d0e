// The body of the report page for a reply of kuaidi100's signed query API.
// It is UTF-8, like the reply of the API road's own exchange, so that the
// road converts it with utf8_to_local and puts its footer after it exactly as
// it does for that reply.
#pragma once

#include "kuaidi100/poll_reply.h"

#include <string>
#include <string_view>

namespace kesvane {

// `courier_name` is the catalogue's display name (UTF-8), `gbk_number` the
// number as queried. Every text taken from the reply is HTML-escaped, zero
// bytes dropped: the reply is data, never markup.
std::string poll_page_body(std::string_view courier_name, std::string_view gbk_number,
                           const PollReply& reply);

// The page for a query that was not sent because the service's address is
// neither https nor this machine: the account would have gone in the clear.
std::string poll_page_address_not_private(std::string_view courier_name,
                                          std::string_view gbk_number);

// "&", "<", ">", '"' and "'" as character references; zero bytes dropped.
std::string html_escaped(std::string_view text);

} // namespace kesvane
