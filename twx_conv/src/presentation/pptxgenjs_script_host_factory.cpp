#include "presentation/pptxgenjs_script_host_factory.h"

#include "presentation/pptxgenjs_script_host.h"

std::unique_ptr<PptxgenjsScriptHostInterface> createPptxgenjsScriptHost()
{
    return getPptxgenjs(getRuntime());
}
