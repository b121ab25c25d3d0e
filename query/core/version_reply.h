// Reading the publisher's version file against the running version.
#pragma once

#include <string_view>

namespace kesvane {

enum class VersionVerdict {
    newer,      // the site offers a newer version
    up_to_date, // the running version is the latest
    unknown,    // no version file came back: no reply, a status other than
                // 2xx, or a text that does not start with a number
};

// `header_block`: the reply's raw header block, its first line the status
// line (empty when the request failed). `body`: the reply's text, read by its
// leading numeric part after any blanks and line ends, so that "1.3.1",
// "1.3abc" and " 1.3\r\n" all mean 1.3. Versions are compared as decimal
// numbers (1.10 is below 1.2); a newer version must exceed the running one
// by more than 0.0000001.
VersionVerdict judge_version_reply(std::string_view header_block, std::string_view body,
                                   std::string_view running_version);

} // namespace kesvane
