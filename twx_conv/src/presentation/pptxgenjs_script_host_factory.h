#pragma once

#include "presentation/pptxgenjs_script_host_interface.h"

#include <memory>

// A script host over a new JavaScript engine of its own.
std::unique_ptr<PptxgenjsScriptHostInterface> createPptxgenjsScriptHost();
