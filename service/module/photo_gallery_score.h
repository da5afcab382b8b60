#pragma once

#include <windows.h>

// Removes the photo-gallery slideshow's WinSATScore of 137 from every user key below
// `users` (HKEY_USERS in the service) whose name begins with "S-1-5-21-". `versionCode` is
// GetOsVersionCode's.
void RemovePhotoGalleryScore(HKEY users, int versionCode);
