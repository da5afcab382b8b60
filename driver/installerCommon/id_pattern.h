#pragma once

#include <optional>
#include <string>
#include <string_view>

// One id argument of -uninstall. "@" first matches the device instance id instead of
// the hardware and compatible ids; "'" next makes the rest literal; otherwise each "*"
// stands for any run of characters, also none.
struct IdPattern {
    std::wstring pattern;                     // without the prefixes
    std::optional<std::size_t> firstWildcard; // none for a literal or a pattern without "*"
    bool instanceId = false;
};

IdPattern ParseIdPattern(std::wstring_view argument);

// A pattern that has to be compared with every device: a wildcard one, or one that is not
// an exact instance id (those devices can be opened by their id).
bool NeedsEnumeration(const IdPattern& pattern);

// Whether the id matches; letters compare without regard to case.
bool MatchIdPattern(std::wstring_view id, const IdPattern& pattern);
