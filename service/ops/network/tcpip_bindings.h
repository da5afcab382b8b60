#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

// Seam over the network configuration objects: the binding paths of the TCP/IP component
// towards the adapters.
class TcpipBindingPath {
public:
    virtual ~TcpipBindingPath() = default;
    // The path's IsEnabled answer: S_OK enabled, S_FALSE disabled, or a failure.
    virtual HRESULT IsEnabled() = 0;
    virtual void Enable(bool enable) = 0;
    // Applies the pending changes of the whole configuration.
    virtual void Apply() = 0;
};

class TcpipBindings {
public:
    // Gets the next path's token and object; false when the walk should stop.
    using Visitor = std::function<bool(const std::wstring& token, TcpipBindingPath& path)>;

    virtual ~TcpipBindings() = default;
    // Opens the configuration under its write lock (client "IPaddrSetup", 5 ms), finds
    // "MS_TCPIP" and hands its binding paths to `visit` until it answers false; releases
    // everything afterwards. Nothing is visited when any of that is not available.
    virtual void ForEachPath(const Visitor& visit) = 0;
};

std::unique_ptr<TcpipBindings> CreateWin32TcpipBindings();
