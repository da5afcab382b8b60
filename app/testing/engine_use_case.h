#pragma once

#include "Entity/connection_notice.h"
#include "Model/Driver/ssid_history_io_driver.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"
#include "Model/UseCase/vexa_utils_use_case.h"
#include "testing/fake_support_directory_io.h"

#include <QCoroTimer>

#include <chrono>
#include <memory>

// The user's restriction-dialog choice held in memory; the dialog is off by default.
class FakeConnectionRestriction : public ConnectionRestrictionDialogUsecaseIF {
public:
    QCoro::Task<bool> getNotShowConnectionRestrictionDialogFlag() override { co_return notShow; }
    QCoro::Task<> saveNotShowConnectionRestrictionDialogFlag(bool value) override
    {
        notShow = value;
        co_return;
    }
    bool notShow = true;
};

// The connection use case's dependencies over the stand-in engine library, with the SSID
// history in `ssidFile` becoming ready `ssidHistoryDelay` after the use case is built.
inline VexaUtilsUseCase::Dependencies engineUseCaseDependencies(
    std::shared_ptr<FakeFileState> ssidFile, std::shared_ptr<ConnectionRestrictionDialogUsecaseIF> restriction,
    std::shared_ptr<AppOptionUseCaseIF> appOption, std::chrono::milliseconds ssidHistoryDelay = {})
{
    VexaUtilsUseCase::Dependencies deps;
    deps.createGateway = [](VexaUtilsGatewayHandlers handlers) {
        return VexaUtilsGatewayFactory::create(std::move(handlers), Logger("test-gateway"),
                                               QStringLiteral(KRV_ENGN_TEST_LIBRARY));
    };
    deps.createSSIDHistoryIODriver =
        [file = std::move(ssidFile),
         delay = ssidHistoryDelay]() -> QCoro::Task<std::shared_ptr<SSIDHistoryIODriverInterface>> {
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        std::shared_ptr<SSIDHistoryIODriverInterface> driver =
            co_await SSIDHistoryIODriver::create(std::make_unique<FakeSupportDirectoryIO>(file), Logger("test"));
        co_return driver;
    };
    deps.connectionRestrictionDialogUsecase = std::move(restriction);
    deps.appOptionUseCase = std::move(appOption);
    return deps;
}

// A notice of the status with its flag, the other fields left at their defaults.
inline ConnectionNotice noticeOf(ConnectionViewStatus status, bool flag = false)
{
    ConnectionNotice n;
    n.status = status;
    n.flag = flag;
    return n;
}
