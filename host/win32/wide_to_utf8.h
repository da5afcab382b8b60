#pragma once

#include <string>

// Null-terminated UTF-16 text as UTF-8. A null pointer, and text that is not valid
// UTF-16 (an unpaired surrogate), give an empty string.
std::string WideToUtf8(const char16_t* text);
