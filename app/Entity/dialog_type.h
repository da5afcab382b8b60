#pragma once

#include <QString>

// Selects a notification dialog's icon.
enum class DialogType { error, warning, information };

// "DialogType." and the value's name.
QString toString(DialogType type);
