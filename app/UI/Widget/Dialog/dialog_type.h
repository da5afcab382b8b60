#pragma once

#include "Entity/dialog_type.h"

#include <QString>

// Asset key of the type's icon.
QString dialogIconAsset(DialogType type);
