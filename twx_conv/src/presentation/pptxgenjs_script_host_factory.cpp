#include "presentation/pptxgenjs_script_host_factory.h"

#include "presentation/pptxgenjs_script_host.h"

#include <QThread>

#include <algorithm>

namespace {

// Writers beyond the cores only share them, and each engine holds its scripts and heap. Two on
// two cores: the main engine then has little to do.
int slideWriterCount()
{
    return std::clamp(QThread::idealThreadCount() - 1, 2, 4);
}

} // namespace

std::unique_ptr<PptxgenjsScriptHostIF> createPptxgenjsScriptHost()
{
    return getPptxgenjs(getRuntime(), slideWriterCount());
}
