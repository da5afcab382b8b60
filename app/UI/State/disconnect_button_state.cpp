/*
 * Writes the enable flag as the word true or false.
 */
#include "UI/State/disconnect_button_state.h"

QString DisconnectButtonState::toString() const
{
    return QStringLiteral("DisconnectButtonState(enable: %1)").arg(enable ? "true" : "false");
}
