#pragma once

#include <windows.h>

#include <string>

// Starts a program on the desktop of the console session and returns at once.
class ApplicationStarter {
public:
    virtual ~ApplicationStarter() = default;
    // With the system account's token, only when the program passes the signer check.
    virtual BOOL RunApplication(const std::string& program, const std::string& parameters,
                                const std::string& currentFolder) = 0;
    // With the token of the user logged on at the console.
    virtual BOOL RunApplicationAsUser(const std::string& program, const std::string& parameters,
                                      const std::string& currentFolder) = 0;
};
