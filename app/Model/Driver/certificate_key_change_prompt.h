#pragma once

#include "Model/DriverInterface/certificate_key_change_prompt_if.h"

// Passes the question on to the handler that the screens set.
class CertificateKeyChangePrompt : public CertificateKeyChangePromptIF {
public:
    void setHandler(Handler handler) override;
    QCoro::Task<bool> acceptChangedKey(QString address) override;

private:
    Handler _handler;
};
