#pragma once

#include "Model/Gateway/twx2_converter.h"

// Builds the services of the whiteboard receive road and registers them in the service
// locator: FileServiceIF, SaveTwx2UsecaseIF, ConvertTwx2UsecasaeIF, Twx2ReceiverIF and
// GetTwx2UseCaseIF. The converters come from the given maker (the converter library's).
void setupSingletons(Twx2Converter::Factory makeConverter);
