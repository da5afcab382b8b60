#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// Asks whether a projector whose certificate key no longer matches the key pinned for it may
// be trusted with the key it shows now (after a reset, say). The screens give the answer;
// while they give none, the key is refused.
class CertificateKeyChangePromptIF {
public:
    // Answers for the projector at the address (the receive run's "host" or "host:port").
    using Handler = std::function<QCoro::Task<bool>(QString address)>;

    virtual ~CertificateKeyChangePromptIF() = default;

    virtual void setHandler(Handler handler) = 0;
    virtual QCoro::Task<bool> acceptChangedKey(QString address) = 0;
    // The run that asked has ended: a question still open, or raised by a request of it still
    // under way, counts as refused without being asked.
    virtual void withdraw() = 0;
    // A new run begins: its questions are asked again.
    virtual void allow() = 0;
};
