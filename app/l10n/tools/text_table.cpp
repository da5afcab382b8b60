/*
 * Parses the generator's key list into ordered keys with an argument flag, then checks one
 * language's JSON object against that list and returns its texts in key-list order, with an
 * argument text split at its placeholder. parseKeyList must run first, because its result is what
 * each language file is checked against. Both functions throw TextTableError. parseLanguageFile
 * stops at once only when the input is not valid JSON or not an object; otherwise it gathers every
 * problem of the file into one message before throwing.
 */
#include "text_table.h"

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

namespace l10n_tool {

namespace {

// Strips spaces, tabs and carriage returns at both ends, so CRLF key lists and indented keys read
// the same. getline has already removed the newline. A line of only whitespace gives an empty
// string, which parseKeyList skips.
std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// Counts occurrences that do not overlap, because the search resumes after each match. For
// example, "{arg} {arg}" counts 2 and "again later" counts 0.
std::size_t countOf(std::string_view text, std::string_view needle)
{
    std::size_t count = 0;
    for (auto pos = text.find(needle); pos != std::string_view::npos; pos = text.find(needle, pos + needle.size()))
        ++count;
    return count;
}

} // namespace

std::vector<TextKey> parseKeyList(std::string_view content)
{
    // The mark is matched only at the end of the trimmed line. It is removed before the name is
    // stored, so "lzdMsgLimitConnectionCode3(arg)" gives that name with takesArgument set.
    constexpr std::string_view kArgumentMark = "(arg)";
    std::vector<TextKey> keys;
    // Names go into this set after the mark is removed, so "a" and "a(arg)" count as the same
    // repeated key.
    std::set<std::string> seen;
    std::istringstream in{std::string(content)};
    for (std::string line; std::getline(in, line);) {
        std::string entry = trimmed(line);
        // Blank lines and '#' lines never become keys, so a list of only these reaches the "no
        // keys" error below.
        if (entry.empty() || entry.front() == '#')
            continue;
        TextKey key;
        if (entry.ends_with(kArgumentMark)) {
            key.takesArgument = true;
            entry.resize(entry.size() - kArgumentMark.size());
        }
        // A line that was only "(arg)" is empty at this point and is rejected here, as is any
        // second use of a name.
        if (entry.empty() || !seen.insert(entry).second)
            throw TextTableError("key list: empty or repeated key \"" + entry + "\"");
        key.name = entry;
        keys.push_back(std::move(key));
    }
    if (keys.empty())
        throw TextTableError("key list: no keys");
    return keys;
}

LanguageTexts parseLanguageFile(const std::vector<TextKey>& keys, const std::string& code, std::string_view json)
{
    // An ordered_json document keeps the file's key order, so unknown keys are reported in the
    // order they appear in the file. Lookups by name do not depend on that order.
    nlohmann::ordered_json doc;
    try {
        doc = nlohmann::ordered_json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        throw TextTableError(code + ".json: not valid JSON: " + e.what());
    }
    if (!doc.is_object())
        throw TextTableError(code + ".json: not a JSON object");

    // Problems are collected rather than thrown one by one, so that one run shows a translator
    // every fault in the file.
    std::vector<std::string> problems;
    LanguageTexts result{code, {}};
    std::set<std::string> known;
    // The loop follows the key list and not the document, which puts texts[i] under keys[i]
    // however the JSON is ordered. The same pass fills `known` for the check of extra keys.
    for (const TextKey& key : keys) {
        known.insert(key.name);
        const auto it = doc.find(key.name);
        if (it == doc.end()) {
            problems.push_back("missing key " + key.name);
            continue;
        }
        if (!it->is_string()) {
            problems.push_back(key.name + ": not a string");
            continue;
        }
        const auto& text = it->get_ref<const std::string&>();
        // Each key reports at most one problem. Empty text is checked first, so an empty argument
        // text says "empty text" and not "found 0".
        const std::size_t placeholders = countOf(text, kPlaceholder);
        if (text.empty())
            problems.push_back(key.name + ": empty text");
        else if (key.takesArgument && placeholders != 1)
            problems.push_back(key.name + ": needs " + std::string(kPlaceholder) + " exactly once, found " +
                               std::to_string(placeholders));
        else if (!key.takesArgument && placeholders != 0)
            problems.push_back(key.name + ": takes no argument but contains " + std::string(kPlaceholder));
        // Only a valid argument text is split. For example, "{arg}分後" gives an empty before part
        // and "分後" as the after part. Any other text stays whole in `before`; when a problem was
        // found, the throw below discards the result anyway.
        if (key.takesArgument && placeholders == 1) {
            const auto pos = text.find(kPlaceholder);
            result.texts.push_back({text.substr(0, pos), text.substr(pos + kPlaceholder.size())});
        } else {
            result.texts.push_back({text, {}});
        }
    }
    // Names are compared exactly, so "lzdBtnOK" is reported as unknown, and "lzdBtnOk" is also
    // reported missing if it is absent.
    for (const auto& [name, value] : doc.items()) {
        if (!known.contains(name))
            problems.push_back("unknown key " + name);
    }
    // Each line of the message is prefixed with "<code>.json: ", so the message starts with the
    // file's code.
    if (!problems.empty()) {
        std::string message;
        for (const auto& p : problems)
            message += code + ".json: " + p + "\n";
        throw TextTableError(message);
    }
    return result;
}

} // namespace l10n_tool
