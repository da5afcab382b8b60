/*
 * Turns raw registry-property bytes into text and walks a DeviceSet, passing over elements that
 * cannot be read.
 */
#include "device_installer.h"

std::vector<std::string> SplitMultiSz(const std::vector<char>& data)
{
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = start;
        while (end < data.size() && data[end] != '\0') {
            ++end;
        }
        // Empty texts between adjacent NULs are dropped: "a\0\0b\0" yields {"a","b"}; a last text
        // without its NUL is still taken up to the end.
        if (end > start) {
            texts.emplace_back(data.data() + start, end - start);
        }
        start = end + 1;
    }
    return texts;
}

std::string PropertyText(const std::vector<char>& data)
{
    std::string text(data.begin(), data.end());
    // Without any NUL, find answers npos and the whole buffer is kept.
    return text.substr(0, text.find('\0'));
}

bool VisitDeviceProperty(DeviceSet& set, DWORD property, DWORD maxBytes,
                         const std::function<bool(const std::vector<char>&)>& visit)
{
    for (DWORD index = 0;; ++index) {
        const auto selected = set.SelectIndex(index);
        if (selected == DeviceSet::Select::End) {
            return false;
        }
        if (selected != DeviceSet::Select::Ok) {
            continue;
        }
        const auto value = set.RegistryProperty(property, maxBytes);
        if (value && visit(*value)) {
            return true;
        }
    }
}
