#pragma once

// The per-user start-with-Windows entry. Registry work is synchronous; failures are the
// registry driver's exceptions, raised unchanged.
class StartupServicetIF {
public:
    virtual ~StartupServicetIF() = default;

    // Writes the entry, creating its key when missing.
    virtual void registerStartup() = 0;
    // Deletes the entry; a missing one fails.
    virtual void unregisterStartup() = 0;
};
