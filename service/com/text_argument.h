#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

// Text arguments of the COM methods: a VARIANT holding a one-dimensional byte array,
// directly or by reference. Each function answers false for an argument it refuses.

// ANSI text up to its first NUL or the array's end; more than 255 bytes are refused.
bool TakeShortText(const VARIANT* argument, std::string& text);
// ANSI text from at most the first 1024 bytes, up to the first NUL among them.
bool TakeLongText(const VARIANT* argument, std::string& text);
// UTF-16 text up to its first NUL unit or the array's end; more than 127 units are refused.
bool TakeWideText(const VARIANT* argument, std::wstring& text);

inline constexpr size_t kShortTextMax = 255;
inline constexpr size_t kLongTextMax = 1024;
inline constexpr size_t kWideTextMax = 127;
