#include "debug_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

void reopenOnConsole(FILE* stream, int descriptor)
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

// A GUI program starts with no usable standard streams; ones that the caller
// redirected to a file or a pipe are kept.
bool hasStream(FILE* stream)
{
    const int descriptor = _fileno(stream);
    return descriptor >= 0 && _get_osfhandle(descriptor) >= 0;
}

void pointStreamsAtConsole(bool keepRedirected)
{
    if (!keepRedirected || !hasStream(stdout))
        reopenOnConsole(stdout, 1);
    if (!keepRedirected || !hasStream(stderr))
        reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

} // namespace

void CreateDebugConsole()
{
    if (!AllocConsole())
        return;
    pointStreamsAtConsole(false);
}

void SetUpConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        pointStreamsAtConsole(true);
        return;
    }
    if (IsDebuggerPresent())
        CreateDebugConsole();
}
