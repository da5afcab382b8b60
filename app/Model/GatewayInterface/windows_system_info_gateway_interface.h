#pragma once

#include <QString>

// The PC's firmware maker and model; "Unknown" for a value that cannot be read.
class WindowsSystemInfoGatewayInterface {
public:
    virtual ~WindowsSystemInfoGatewayInterface() = default;

    virtual QString getBrandName() = 0;
    virtual QString getModelName() = 0;
};
