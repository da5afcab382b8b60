/*
 * Implements the service manager seam with the Win32 service control API. Each Connect opens a new
 * manager handle, and each OpenService opens a service handle from it. Both handles sit in
 * ScHandle members, so they close when their wrapper object is destroyed. The enumerations copy
 * the names into std::string while the system-filled buffers are still alive.
 */
#include "service_manager.h"

#include <cstdint>

namespace {

// Owns one service handle and closes it once in the destructor; a null handle is never closed.
class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ScHandle()
    {
        if (m_handle != nullptr) {
            CloseServiceHandle(m_handle);
        }
    }
    // Copying is deleted so that two wrappers can never close the same handle.
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

// Fixed room for the dependents list; if the list needs more than this, EnumDependentServicesA
// fails and Dependents returns nullopt.
constexpr DWORD kDependentsBufferSize = 768;
constexpr DWORD kEntrySize = sizeof(ENUM_SERVICE_STATUSA);

class Win32ScmService : public ScmService {
public:
    explicit Win32ScmService(SC_HANDLE handle) : m_handle(handle) {}

    // The system writes the entry array at the front of the buffer and their name strings after
    // it, so lpServiceName points into this local buffer.
    std::optional<std::vector<std::string>> Dependents(DWORD state) override
    {
        // Aligned for ENUM_SERVICE_STATUSA so the array can be read in place.
        alignas(ENUM_SERVICE_STATUSA) unsigned char buffer[kDependentsBufferSize] = {};
        DWORD needed = 0;
        DWORD count = 0;
        auto* entries = reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer);
        if (!EnumDependentServicesA(m_handle.get(), state, entries, sizeof(buffer), &needed, &count)) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (DWORD i = 0; i < count; ++i) {
            // The names are copied into strings before the buffer goes out of scope.
            names.emplace_back(entries[i].lpServiceName);
        }
        return names;
    }

    // Passes no arguments to the service.
    bool Start() override { return StartServiceA(m_handle.get(), 0, nullptr) != FALSE; }

    bool Stop() override
    {
        SERVICE_STATUS status = {};
        // The status the stop control returns is discarded; only success or failure is passed on.
        return ControlService(m_handle.get(), SERVICE_CONTROL_STOP, &status) != FALSE;
    }

    std::optional<DWORD> QueryState() override
    {
        SERVICE_STATUS status = {};
        if (!QueryServiceStatus(m_handle.get(), &status)) {
            return std::nullopt;
        }
        return status.dwCurrentState;
    }

private:
    ScHandle m_handle;
};

class Win32ScmConnection : public ScmConnection {
public:
    explicit Win32ScmConnection(SC_HANDLE handle) : m_handle(handle) {}

    // Opens the service with SERVICE_ALL_ACCESS; failure yields null.
    std::unique_ptr<ScmService> OpenService(const std::string& name) override
    {
        SC_HANDLE service = OpenServiceA(m_handle.get(), name.c_str(), SERVICE_ALL_ACCESS);
        if (service == nullptr) {
            return nullptr;
        }
        return std::make_unique<Win32ScmService>(service);
    }

    std::optional<std::vector<std::string>> ActiveServiceNames(DWORD serviceTypes) override
    {
        // Room for one entry first; the system then says how much the whole list needs.
        std::vector<ENUM_SERVICE_STATUSA> room(1);
        DWORD needed = 0;
        DWORD count = 0;
        DWORD resume = 0;
        // A success on this first call returns nullopt, as the header states.
        if (EnumServicesStatusA(m_handle.get(), serviceTypes, SERVICE_ACTIVE, room.data(), kEntrySize, &needed, &count,
                                &resume)) {
            return std::nullopt;
        }
        // Only ERROR_MORE_DATA leads to the second call; any other error gives nullopt.
        if (GetLastError() != ERROR_MORE_DATA) {
            return std::nullopt;
        }
        // Rounds up to whole entries, plus one entry when needed is an exact multiple. For
        // example, with needed 100 and an entry of 48 bytes, (100 + 48) / 48 gives 3 entries.
        room.assign((needed + kEntrySize) / kEntrySize, ENUM_SERVICE_STATUSA{});
        // Resets the resume handle so the second call lists from the beginning.
        resume = 0;
        if (!EnumServicesStatusA(m_handle.get(), serviceTypes, SERVICE_ACTIVE, room.data(),
                                 static_cast<DWORD>(room.size() * kEntrySize), &needed, &count, &resume)) {
            return std::nullopt;
        }
        // Only count entries are read; any extra room is ignored.
        std::vector<std::string> names;
        for (DWORD i = 0; i < count; ++i) {
            names.emplace_back(room[i].lpServiceName);
        }
        return names;
    }

private:
    ScHandle m_handle;
};

class Win32ServiceManager : public ServiceManager {
public:
    // Opens the local manager with SC_MANAGER_ALL_ACCESS; failure yields null.
    std::unique_ptr<ScmConnection> Connect() override
    {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager == nullptr) {
            return nullptr;
        }
        return std::make_unique<Win32ScmConnection>(manager);
    }
};

} // namespace

std::unique_ptr<ServiceManager> CreateWin32ServiceManager()
{
    return std::make_unique<Win32ServiceManager>();
}
