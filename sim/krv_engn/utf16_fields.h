#pragma once

#include <cstddef>
#include <string>

// UTF-8 (scenario) to UTF-16 (the engine's boundary); the way back is runtime/utf16_to_utf8.h.
std::u16string utf8ToUtf16(const std::string& text);

// A zero-terminated UTF-16 argument; null reads as empty.
std::u16string fromArgument(const char16_t* text);
// A fixed field up to its first zero unit.
std::u16string fromField(const char16_t* field, std::size_t capacity);
// Writes at most capacity - 1 units and a zero unit.
void toField(const std::u16string& text, char16_t* field, std::size_t capacity);
