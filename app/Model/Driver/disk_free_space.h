#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The free space query failed; code is the system's error code (GetLastError or errno).
class DiskFreeSpaceError : public std::runtime_error {
public:
    DiskFreeSpaceError(int code, bool accessDenied);
    int code() const { return _code; }
    bool accessDenied() const { return _accessDenied; }

private:
    int _code;
    bool _accessDenied;
};

// Bytes free for the calling user on the volume that holds the folder.
std::uint64_t diskFreeBytesAvailable(const std::u16string& folder);
