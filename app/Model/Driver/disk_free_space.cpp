#include "Model/Driver/disk_free_space.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/statvfs.h>
#endif

DiskFreeSpaceError::DiskFreeSpaceError(int code, bool accessDenied)
    : std::runtime_error("Failed to retrieve disk space information. Error code: " + std::to_string(code)),
      _code(code), _accessDenied(accessDenied)
{
}

#ifdef _WIN32

std::uint64_t diskFreeBytesAvailable(const std::u16string& folder)
{
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExW(reinterpret_cast<LPCWSTR>(folder.c_str()), &freeToCaller, &total, &totalFree)) {
        const DWORD error = GetLastError();
        throw DiskFreeSpaceError(static_cast<int>(error), error == ERROR_ACCESS_DENIED);
    }
    return freeToCaller.QuadPart;
}

#else

namespace {

std::string toUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

std::uint64_t diskFreeBytesAvailable(const std::u16string& folder)
{
    struct statvfs info {};
    if (statvfs(toUtf8(folder).c_str(), &info) != 0)
        throw DiskFreeSpaceError(errno, errno == EACCES);
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

#endif
