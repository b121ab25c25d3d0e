// The Win32 side's shared pieces: UTF-8 paths as UTF-16, a Win32 error as
// errno, and the handle behind a C runtime descriptor.
#pragma once

#include <string>

#include <windows.h>

namespace kesvane::platform::win32 {

std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

// Sets errno to the value nearest `error` and returns false, so that a
// failing call can end in `return failed(GetLastError());`.
bool failed(DWORD error);

HANDLE handle_of(int fd);

} // namespace kesvane::platform::win32
