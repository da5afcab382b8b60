/*
 * Tests ServiceLocator lookup by the template type. Registering under an interface does not
 * register the concrete class. A second registration replaces the first, get throws logic_error
 * when nothing is registered, and unregister removes the entry.
 */
#include "Utility/service_locator.h"

#include <gtest/gtest.h>

namespace {

struct ServiceIF {
    virtual ~ServiceIF() = default;
    virtual int value() const = 0;
};

struct Service : ServiceIF {
    explicit Service(int v) : v(v) {}
    int value() const override { return v; }
    int v;
};

// The locator is one process-wide instance, so each test clears it afterwards to keep its
// registrations from leaking into the next test.
class ServiceLocatorTest : public ::testing::Test {
protected:
    void TearDown() override { ServiceLocator::instance().reset(); }
};

TEST_F(ServiceLocatorTest, LooksUpByInterfaceType)
{
    auto& locator = ServiceLocator::instance();
    EXPECT_FALSE(locator.isRegistered<ServiceIF>());
    locator.registerSingleton<ServiceIF>(std::make_shared<Service>(7));
    ASSERT_TRUE(locator.isRegistered<ServiceIF>());
    EXPECT_EQ(locator.get<ServiceIF>()->value(), 7);
    // Both calls return the same shared instance.
    EXPECT_EQ(locator.get<ServiceIF>(), locator.get<ServiceIF>());
    // Registered under the interface only, not under the concrete class.
    EXPECT_FALSE(locator.isRegistered<Service>());
}

TEST_F(ServiceLocatorTest, MissingServiceIsAnError)
{
    EXPECT_THROW(ServiceLocator::instance().get<ServiceIF>(), std::logic_error);
}

TEST_F(ServiceLocatorTest, ReRegistrationReplaces)
{
    auto& locator = ServiceLocator::instance();
    locator.registerSingleton<ServiceIF>(std::make_shared<Service>(1));
    locator.registerSingleton<ServiceIF>(std::make_shared<Service>(2));
    EXPECT_EQ(locator.get<ServiceIF>()->value(), 2);
    locator.unregister<ServiceIF>();
    EXPECT_FALSE(locator.isRegistered<ServiceIF>());
}

} // namespace
