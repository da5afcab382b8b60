/*
 * Reports how many bytes the calling user may still write on the volume that holds a folder. There
 * is a Windows branch and a POSIX branch, and on either one a failed query becomes a
 * DiskFreeSpaceError carrying the system error code and a flag for access denied.
 */
#include "Model/Driver/disk_free_space.h"

#include "runtime/utf16_to_utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/statvfs.h>
#endif

// The message embeds the raw code, so a code of 13 reads "... Error code: 13"; each platform
// branch works out accessDenied for itself.
DiskFreeSpaceError::DiskFreeSpaceError(int code, bool accessDenied)
    : std::runtime_error("Failed to retrieve disk space information. Error code: " + std::to_string(code)),
      _code(code),
      _accessDenied(accessDenied)
{
}

#ifdef _WIN32

std::uint64_t diskFreeBytesAvailable(const std::u16string& folder)
{
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    // The first output, the bytes free to the caller, takes per-user quotas into account, which is
    // why it is returned rather than totalFree.
    if (!GetDiskFreeSpaceExW(reinterpret_cast<LPCWSTR>(folder.c_str()), &freeToCaller, &total, &totalFree)) {
        const DWORD error = GetLastError();
        throw DiskFreeSpaceError(static_cast<int>(error), error == ERROR_ACCESS_DENIED);
    }
    return freeToCaller.QuadPart;
}

#else

std::uint64_t diskFreeBytesAvailable(const std::u16string& folder)
{
    struct statvfs info {};
    if (statvfs(utf16ToUtf8(folder).c_str(), &info) != 0)
        throw DiskFreeSpaceError(errno, errno == EACCES);
    // f_bavail counts blocks free to unprivileged users in units of f_frsize; it is widened to 64
    // bits before the multiply so that large volumes cannot overflow.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

#endif
