/*
 * Walks the subkeys of the users key and checks each one whose name starts with the "S-1-5-21-"
 * prefix. For each such key it deletes the slideshow's WinSATScore value, but only when that value
 * equals 137. Version 600 checks the Windows Photo Gallery key, and versions 600 and above check
 * the Windows Live Photo Gallery key.
 */
#include "photo_gallery_score.h"

#include "registry_control_sp.h"

#include <cstring>
#include <string>

namespace {

constexpr char kUserPrefix[] = "S-1-5-21-";
constexpr char kScoreValue[] = "WinSATScore";
// Only this exact value is deleted; any other score is left in place.
constexpr DWORD kScoreToRemove = 137;

void RemoveScore(const CRegistryControlSp& key)
{
    DWORD score = 0;
    if (key.QueryDWORD(kScoreValue, &score) && score == kScoreToRemove)
        key.DeleteValue(kScoreValue);
}

} // namespace

void RemovePhotoGalleryScore(HKEY users, int versionCode)
{
    char name[256];
    for (DWORD index = 0;; ++index) {
        // Reset before each call because RegEnumKeyExA overwrites it with the name's length; a
        // name too long for the buffer fails its index, which is skipped rather than ending the
        // walk.
        DWORD length = sizeof name;
        const LONG status = RegEnumKeyExA(users, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || std::strncmp(name, kUserPrefix, sizeof kUserPrefix - 1) != 0)
            continue;
        const std::string user(name);
        // Version 600 visits both keys, higher versions only the Windows Live one, and lower
        // versions neither.
        if (versionCode == 600)
            RemoveScore(
                CRegistryControlSp(users, (user + "\\Software\\Microsoft\\Windows Photo Gallery\\Slideshow").c_str()));
        if (versionCode >= 600) {
            const CRegistryControlSp live(
                users, (user + "\\Software\\Microsoft\\Windows Live\\Photo Gallery\\Slideshow").c_str());
            if (live.KeyExists())
                RemoveScore(live);
        }
    }
}
