#pragma once

#include <windows.h>

// The COM entries of the server below a classes root (HKEY_CLASSES_ROOT in the service,
// a scratch key in tests). Answers are Win32 error codes.

// The AppID key with its default value, and the AppID value of the program's name.
LONG RegisterAppId(HKEY classes);
// Removes both AppID keys, with any values that registration as a service added.
LONG UnregisterAppId(HKEY classes);

// The class key (written anew), its ProgIDs, and LocalServer32 with the quoted program path.
LONG RegisterComClass(HKEY classes, const wchar_t* programPath);
LONG UnregisterComClass(HKEY classes);
