#include "presentation/pptxgenjs_script_host_factory.h"

#include "presentation/pptxgenjs_script_host.h"

std::unique_ptr<PptxgenjsScriptHostIF> createPptxgenjsScriptHost()
{
    return getPptxgenjs(getRuntime());
}
