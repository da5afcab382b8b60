#pragma once

#include "Model/DriverInterface/certificate_key_change_prompt_if.h"
#include "Utility/answer_gate.h"

// Passes the question on to the handler that the screens set.
class CertificateKeyChangePrompt : public CertificateKeyChangePromptIF {
public:
    explicit CertificateKeyChangePrompt(Logger logger) : _questions(std::move(logger)) {}

    void setHandler(Handler handler) override;
    QCoro::Task<bool> acceptChangedKey(QString address) override;
    void withdraw() override;
    void allow() override;

private:
    Handler _handler;
    AnswerGate _questions;
};
