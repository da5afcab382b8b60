/*
 * Builds the presentation converter on a newly created pptxgenjs script host.
 */
#include "twx_conv/twx2_convert.h"

#include "presentation/pptxgenjs_script_host_factory.h"

namespace Twx2Convert {

std::unique_ptr<PresentationConverter> createPresentationConverter()
{
    return PresentationConverter::create(createPptxgenjsScriptHost());
}

} // namespace Twx2Convert
