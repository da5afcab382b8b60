/*
 * Parses -uninstall id arguments into patterns and matches ids against them. ParseIdPattern strips
 * the "@" and "'" prefixes and records the first "*". NeedsEnumeration tells whether only a walk
 * over the devices can find a pattern's devices. MatchIdPattern compares a head, then each middle
 * segment at its first later occurrence, then a tail that must end the id.
 */
#include "id_pattern.h"

#include "ignore_case.h"

IdPattern ParseIdPattern(std::wstring_view argument)
{
    IdPattern result;
    if (!argument.empty() && argument.front() == L'@') {
        result.instanceId = true;
        argument.remove_prefix(1);
    }
    bool literal = false;
    // The "'" is seen only after an optional "@": "@'a*" is a literal instance id "a*", while
    // "'@a" is the literal hardware id "@a".
    if (!argument.empty() && argument.front() == L'\'') {
        literal = true;
        argument.remove_prefix(1);
    }
    result.pattern = argument;
    if (!literal) {
        const std::size_t wildcard = argument.find(L'*');
        if (wildcard != std::wstring_view::npos)
            result.firstWildcard = wildcard;
    }
    return result;
}

bool NeedsEnumeration(const IdPattern& pattern)
{
    return pattern.firstWildcard.has_value() || !pattern.instanceId;
}

namespace {

std::size_t FindIgnoringCase(std::wstring_view text, std::wstring_view part, std::size_t from)
{
    for (std::size_t at = from; at + part.size() <= text.size(); ++at) {
        if (EqualIgnoringCase(text.substr(at, part.size()), part))
            return at;
    }
    return std::wstring_view::npos;
}

} // namespace

bool MatchIdPattern(std::wstring_view id, const IdPattern& pattern)
{
    const std::wstring_view text = pattern.pattern;
    if (!pattern.firstWildcard)
        return EqualIgnoringCase(id, text);

    const std::size_t headLength = *pattern.firstWildcard;
    if (id.size() < headLength || !EqualIgnoringCase(id.substr(0, headLength), text.substr(0, headLength)))
        return false;

    // Middle segments are taken at their first occurrence; the last one must end the id.
    std::size_t position = headLength;
    std::size_t next = headLength;
    for (;;) {
        while (next < text.size() && text[next] == L'*')
            ++next;
        const std::size_t star = text.find(L'*', next);
        if (star == std::wstring_view::npos) {
            const std::wstring_view tail = text.substr(next);
            // For "AB*CD*EF" and "ABxCDyEF": the head "AB" matches, and "CD" is found at 3, so
            // position becomes 5. The tail "EF" fits in the 3 characters left and ends the id.
            // Runs of "*" are skipped, and a trailing "*" leaves an empty tail that always
            // matches.
            return id.size() - position >= tail.size() && EqualIgnoringCase(id.substr(id.size() - tail.size()), tail);
        }
        const std::wstring_view segment = text.substr(next, star - next);
        const std::size_t found = FindIgnoringCase(id, segment, position);
        if (found == std::wstring_view::npos)
            return false;
        position = found + segment.size();
        next = star;
    }
}
