#pragma once

#include <QCoroTask>

// The user's choice not to be warned before the PC leaves its Wi-Fi for a projector's access point.
class ConnectionRestrictionDialogUsecaseIF {
public:
    virtual ~ConnectionRestrictionDialogUsecaseIF() = default;

    // True when the warning is turned off.
    virtual QCoro::Task<bool> getNotShowConnectionRestrictionDialogFlag() = 0;
    virtual QCoro::Task<> saveNotShowConnectionRestrictionDialogFlag(bool value) = 0;
};
