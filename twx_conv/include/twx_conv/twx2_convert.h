#pragma once

#include "twx_conv/presentation_converter.h"

#include <memory>

namespace Twx2Convert {

// A new converter with its own JavaScript engine.
std::unique_ptr<PresentationConverter> createPresentationConverter();

} // namespace Twx2Convert
