/*
 * Maps each dialog type to the asset path of its icon.
 */
#include "UI/Widget/Dialog/dialog_type.h"

QString dialogIconAsset(DialogType type)
{
    switch (type) {
    case DialogType::error: return QStringLiteral("assets/images/error.png");
    case DialogType::warning: return QStringLiteral("assets/images/warning.png");
    case DialogType::information: return QStringLiteral("assets/images/information.png");
    }
    // Reached only for a value outside the enum, giving an empty key.
    return {};
}
