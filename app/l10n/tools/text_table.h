#pragma once
// Build-time model of the localized text table: the key list and one language file
// checked against it.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace l10n_tool {

inline constexpr std::string_view kPlaceholder = "{arg}";

struct TextKey {
    std::string name;
    bool takesArgument = false;
};

// One text of a language: for a key that takes an argument, the parts before and
// after the placeholder; otherwise the whole text in `before`.
struct Text {
    std::string before;
    std::string after;
};

struct LanguageTexts {
    std::string code;        // file stem: "de", "zh_Hant"
    std::vector<Text> texts; // in key-list order
};

// Every problem found in an input, one a line, so a translator sees them all at once.
class TextTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the key list: one key a line, "(arg)" after a key that takes an argument,
// blank lines and lines starting with '#' ignored.
std::vector<TextKey> parseKeyList(std::string_view content);

// Parses one language file (a JSON object of key -> non-empty text) and checks it against
// the key list: no missing or extra key, no empty text, exactly one placeholder in a text
// that takes an argument and none elsewhere.
LanguageTexts parseLanguageFile(const std::vector<TextKey>& keys, const std::string& code, std::string_view json);

} // namespace l10n_tool
