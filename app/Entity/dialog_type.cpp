/*
 * Spells each dialog type as "DialogType." plus its name; a value outside the three cases yields
 * an empty string.
 */
#include "Entity/dialog_type.h"

QString toString(DialogType type)
{
    switch (type) {
    case DialogType::error: return QStringLiteral("DialogType.error");
    case DialogType::warning: return QStringLiteral("DialogType.warning");
    case DialogType::information: return QStringLiteral("DialogType.information");
    }
    return {};
}
