// On Windows the system's own code page 936 converts, so that the results
// are those of every other Windows program; elsewhere ICU's windows-936
// converter stands in for it (gbk_codec.cpp).
#include "text/gbk_codec.h"

#include <windows.h>

namespace kesvane {

namespace {

constexpr UINT kGbk = 936;

std::u16string decode(UINT code_page, std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    std::u16string out(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(code_page, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(out.data()),
                        length);
    return out;
}

std::string encode(UINT code_page, std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    // No best fit: what GBK cannot hold becomes '?', not a look-alike.
    const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* substitute = code_page == CP_UTF8 ? nullptr : "?";
    const int length =
        WideCharToMultiByte(code_page, flags, wide, size, nullptr, 0, substitute, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(code_page, flags, wide, size, out.data(), length, substitute, nullptr);
    return out;
}

} // namespace

std::u16string gbk_to_utf16(std::string_view gbk) {
    return decode(kGbk, gbk);
}

std::string utf16_to_gbk(std::u16string_view text) {
    return encode(kGbk, text);
}

std::string utf8_to_gbk(std::string_view utf8) {
    return utf16_to_gbk(decode(CP_UTF8, utf8));
}

std::string gbk_to_utf8(std::string_view gbk) {
    return encode(CP_UTF8, gbk_to_utf16(gbk));
}

} // namespace kesvane
