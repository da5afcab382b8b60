/*
 * Writes the sharing flag as the word true or false.
 */
#include "UI/State/connection_sharing_state.h"

QString ConnectionSharingState::toString() const
{
    return QStringLiteral("ConnectionSharingState(isSharingScreen: %1)").arg(isSharingScreen ? "true" : "false");
}
