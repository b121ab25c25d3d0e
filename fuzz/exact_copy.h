// A copy of a text in a heap block of exactly its size: a read one byte past
// its end is caught by AddressSanitizer, whereas a std::string keeps its
// terminating zero (and often more room) behind the last byte.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace fuzzing {

class ExactCopy {
public:
    explicit ExactCopy(std::string_view text) : bytes_(new char[text.size()]), size_(text.size()) {
        text.copy(bytes_.get(), size_);
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

} // namespace fuzzing
