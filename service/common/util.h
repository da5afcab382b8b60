#pragma once

#include <windows.h>

#include <string>

// Operating-system tests and the folder paths by which the maker's USB key is recognised.
class CUtil {
public:
    static bool Is64BitOS();

    // "<base>\Brinel Pluvane\"
    static std::string GetProductFolderPath(const char* base);
    // "<base>\Brinel Pluvane\Apps\"
    static std::string GetProductAppsPath(const char* base);
    // "<base>\Brinel Pluvane\Apps\<application id>\"
    static std::string GetProductAppPath(const char* base);
    // "<base>\System\Apps\<system application id>"
    static std::string GetSystemAppPath(const char* base);
};
