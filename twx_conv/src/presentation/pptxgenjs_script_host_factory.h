#pragma once

#include "twx_conv/pptxgenjs_script_host_if.h"

#include <memory>

// A script host over a new engine of its own; the converter makes one per presentation.
std::unique_ptr<PptxgenjsScriptHostIF> createPptxgenjsScriptHost();
