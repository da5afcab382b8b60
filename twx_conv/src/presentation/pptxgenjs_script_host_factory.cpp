#include "presentation/pptxgenjs_script_host_factory.h"

#include "common/core_count.h"
#include "presentation/pptxgenjs_script_host.h"

#include <algorithm>

namespace {

// Writers beyond the cores only share them, and each engine holds its scripts and heap: one core
// is left to the file being read. Two on two cores: the main engine then has little to do. Six
// on eight kept up with the files read (four wrote on for half a second after the last).
int slideWriterCount()
{
    return std::clamp(static_cast<int>(coreCount()) - 1, 2, 6);
}

} // namespace

std::unique_ptr<PptxgenjsScriptHostIF> createPptxgenjsScriptHost()
{
    return getPptxgenjs(getRuntime(), slideWriterCount());
}
