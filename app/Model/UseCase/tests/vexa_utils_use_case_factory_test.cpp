/*
 * Checks that VexaUtilsUseCaseFactory::obtain builds one use case and registers nothing when
 * building fails. Each obtain call gets a suspend callback and a lambda that returns Dependencies.
 * The fixture wires createGateway to the real gateway factory for a chosen library path and keeps
 * the handlers it receives in captured, so the test can fire notifySuspendOS itself.
 */
#include "Model/DriverInterface/vexa_utils_driver_interface.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"
#include "Model/UseCase/vexa_utils_use_case_factory.h"
#include "Utility/service_locator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class VexaUtilsUseCaseFactoryTest : public ::testing::Test {
protected:
    // A use case that obtain registers stays in the ServiceLocator singleton, so it is removed
    // here to keep it out of later tests.
    void TearDown() override { ServiceLocator::instance().unregister<VexaUtilsUseCaseInterface>(); }

    VexaUtilsUseCase::Dependencies dependencies(const QString& library)
    {
        VexaUtilsUseCase::Dependencies deps;
        deps.createGateway = [this, library](VexaUtilsGatewayHandlers handlers) {
            // The handlers are copied before being moved into the gateway, so the test can still
            // call what the use case installed.
            captured = handlers;
            return VexaUtilsGatewayFactory::create(std::move(handlers), Logger("test"), library);
        };
        deps.createSSIDHistoryIODriver = []() -> QCoro::Task<std::shared_ptr<SSIDHistoryIODriverInterface>> {
            co_return std::shared_ptr<SSIDHistoryIODriverInterface>();
        };
        return deps;
    }

    VexaUtilsGatewayHandlers captured;
};

TEST_F(VexaUtilsUseCaseFactoryTest, OneUseCaseIsMadeAndAFailedCreationHoldsNothing)
{
    QTemporaryDir empty;
    int firstSuspends = 0;
    int laterSuspends = 0;
    // A file name inside a new, empty temporary directory points at no library, so gateway
    // creation is expected to throw.
    EXPECT_THROW(
        VexaUtilsUseCaseFactory::obtain([] {}, [&] { return dependencies(empty.filePath(QStringLiteral("none"))); }),
        VexaUtilsDriverError);
    EXPECT_FALSE(ServiceLocator::instance().isRegistered<VexaUtilsUseCaseInterface>());

    auto useCase = VexaUtilsUseCaseFactory::obtain([&] { ++firstSuspends; },
                                                   [&] { return dependencies(QStringLiteral(KRV_ENGN_TEST_LIBRARY)); });
    ASSERT_TRUE(useCase);
    // obtain must return the registered instance without calling this Dependencies lambda and
    // without keeping this suspend callback.
    auto again = VexaUtilsUseCaseFactory::obtain([&] { ++laterSuspends; },
                                                 [&]() -> VexaUtilsUseCase::Dependencies {
                                                     ADD_FAILURE() << "a second use case was made";
                                                     return dependencies(QStringLiteral(KRV_ENGN_TEST_LIBRARY));
                                                 });
    EXPECT_EQ(again, useCase);

    captured.notifySuspendOS();
    EXPECT_EQ(firstSuspends, 1);
    EXPECT_EQ(laterSuspends, 0);
}

} // namespace
