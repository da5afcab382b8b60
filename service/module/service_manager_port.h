#pragma once

#include <windows.h>

// The service control manager as the installer uses it.
class IServiceManagerPort {
public:
    virtual ~IServiceManagerPort() = default;
    // The service opens for querying its configuration.
    virtual bool Exists(const wchar_t* name) = 0;
    // The manager no longer knows the service: a deleted one is gone only once it has
    // stopped and every handle to it is closed.
    virtual bool IsGone(const wchar_t* name) = 0;
    // Creates the service as an automatic, interactive own-process LocalSystem service that
    // depends on RPCSS, then starts it without arguments; the description is set only when
    // the start succeeded.
    enum class CreateResult { Failed, CreatedNotStarted, Started };
    virtual CreateResult CreateAndStart(const wchar_t* name, const wchar_t* quotedProgramPath,
                                        const wchar_t* description) = 0;
    // Sends the stop control without waiting for it and deletes the service; true when the
    // deletion succeeded.
    virtual bool StopAndDelete(const wchar_t* name) = 0;
};

class CServiceManagerWin final : public IServiceManagerPort {
public:
    bool Exists(const wchar_t* name) override;
    bool IsGone(const wchar_t* name) override;
    CreateResult CreateAndStart(const wchar_t* name, const wchar_t* quotedProgramPath,
                                const wchar_t* description) override;
    bool StopAndDelete(const wchar_t* name) override;
};
