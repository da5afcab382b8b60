#pragma once

#include <string>
#include <string_view>

// UTF-16 to UTF-8, the one conversion of the product and its stand-ins. Text that is not
// valid UTF-16 (an unpaired surrogate) gives an empty string as a whole.
std::string utf16ToUtf8(std::u16string_view text);
