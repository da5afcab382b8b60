#pragma once

#include "UI/ViewModel/connection_requests.h"

#include <QStringList>

// The connection manager as the dialogs see it: records every request (one line each, never a
// passphrase) and lets the test publish connection states.
class FakeConnectionRequests : public ConnectionRequests {
public:
    std::shared_ptr<ConnectionStateNotifier> connectionState() const override { return state; }
    QCoro::Task<int> startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword) override
    {
        calls.append("connect " + pjInfo->name + (keyword ? " keyword " + *keyword : QString()));
        co_return 0;
    }
    QCoro::Task<int> startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase) override
    {
        passPhrases.append(passPhrase);
        calls.append("join " + pjInfo->name + (isSavePassPhrase ? " save" : " no save"));
        co_return 0;
    }
    void cancelConnect() override { calls.append(QStringLiteral("cancel")); }

    std::shared_ptr<ConnectionStateNotifier> state = std::make_shared<ConnectionStateNotifier>();
    QStringList calls;
    QStringList passPhrases;
};

inline PjInfoPtr projectorNamed(const QString& name)
{
    auto pjInfo = std::make_shared<PjInfo>();
    pjInfo->name = name;
    return pjInfo;
}
