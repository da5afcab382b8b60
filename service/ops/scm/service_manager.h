#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Seam over the service control manager: the few calls that service control makes, with
// the system's buffers and handles kept inside the Win32 implementation.
class ScmService {
public:
    virtual ~ScmService() = default;
    // Dependents in `state` (SERVICE_ACTIVE or SERVICE_INACTIVE) as the system lists them,
    // read into a buffer of 768 bytes; nullopt when the list does not fit or cannot be read.
    virtual std::optional<std::vector<std::string>> Dependents(DWORD state) = 0;
    // The start request without arguments; false when the manager refuses it.
    virtual bool Start() = 0;
    // The stop control; false when the service refuses it.
    virtual bool Stop() = 0;
    // The current state (SERVICE_RUNNING, ...), nullopt when the query fails.
    virtual std::optional<DWORD> QueryState() = 0;
};

class ScmConnection {
public:
    virtual ~ScmConnection() = default;
    // The service opened with full access, or null.
    virtual std::unique_ptr<ScmService> OpenService(const std::string& name) = 0;
    // Key names of the active services of the types (SERVICE_WIN32, SERVICE_DRIVER); nullopt
    // when the enumeration fails, and also when it succeeds at once into room for one entry.
    virtual std::optional<std::vector<std::string>> ActiveServiceNames(DWORD serviceTypes) = 0;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The local service control manager opened with full access, or null.
    virtual std::unique_ptr<ScmConnection> Connect() = 0;
};

std::unique_ptr<ServiceManager> CreateWin32ServiceManager();
