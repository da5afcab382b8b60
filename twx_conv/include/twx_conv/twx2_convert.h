#pragma once

#include "twx_conv/presentation_converter_if.h"

#include <memory>

namespace Twx2Convert {

// The converter's worker program, in the application's data folder beside its asset folder.
inline constexpr char kWorkerProgramName[] = "twx_conv_worker";

// A new converter whose reading and script engines run in a worker program of their own,
// under hard memory, CPU and time limits; nothing of the conversion runs in this process.
std::unique_ptr<PresentationConverterIF> createPresentationConverter();

} // namespace Twx2Convert
