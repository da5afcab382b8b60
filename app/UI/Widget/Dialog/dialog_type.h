#pragma once

#include <QString>

// Selects a notification dialog's icon.
enum class DialogType { error, warning, information };

// "DialogType." and the value's name.
QString toString(DialogType type);
// Asset key of the type's icon.
QString dialogIconAsset(DialogType type);
