#include "registry_access.h"

#include <cstring>

std::vector<unsigned char> DwordData(DWORD value)
{
    std::vector<unsigned char> data(sizeof(value));
    std::memcpy(data.data(), &value, sizeof(value));
    return data;
}

std::optional<DWORD> DwordOf(const std::optional<RegistryKey::Value>& value)
{
    if (!value || value->data.size() != sizeof(DWORD)) {
        return std::nullopt;
    }
    DWORD number = 0;
    std::memcpy(&number, value->data.data(), sizeof(number));
    return number;
}
