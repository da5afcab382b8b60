#include "command_line.h"

#include <windows.h>

CommandKeyword FindCommandKeyword(const char* commandLine)
{
    static constexpr struct {
        const char* word;
        CommandKeyword keyword;
    } kKeywords[] = {
        {"UnregServer", CommandKeyword::UnregServer},
        {"RegServer", CommandKeyword::RegServer},
        {"Service", CommandKeyword::Service},
    };
    // Stepping by code-page characters keeps a trail byte of a double-byte character
    // from being taken for a "-" or "/".
    for (const char* p = commandLine; p != nullptr && *p != '\0'; p = CharNextA(p)) {
        if (*p != '-' && *p != '/')
            continue;
        for (const auto& k : kKeywords) {
            if (lstrcmpiA(p + 1, k.word) == 0)
                return k.keyword;
        }
    }
    return CommandKeyword::None;
}
