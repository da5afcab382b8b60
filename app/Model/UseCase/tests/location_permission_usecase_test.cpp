// The location switches through the registry driver: the Win32 registry under Wine, the file
// stand-in elsewhere.
#include "Model/Driver/registry_io.h"
#include "Model/Driver/registry_io_native.h"
#include "Model/Driver/tests/registry_scratch_key.h"
#include "Model/UseCase/location_permission_usecase.h"
#include "Model/UseCase/usecaseFactory/location_permission_usecase_factory.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One value of each of the four switches; nullopt leaves it out.
struct Switches {
    std::optional<std::u16string> machine;
    std::optional<std::u16string> machineDesktop;
    std::optional<std::u16string> user;
    std::optional<std::u16string> userDesktop;
};

// Each call gets a fresh scratch key, so no switch planted by an earlier case is still there. It
// writes only the switches present in `switches`, then returns what a new usecase reads under that
// key.
bool deniedWith(const Switches& switches)
{
    ScratchRegistryKey scratch;
    const std::u16string store = scratch.below(u"location");
    // A nullopt switch is skipped entirely, so the value is absent rather than empty. The "a text
    // other than Deny" case relies on this difference, because there an empty string is stored.
    const auto plant = [&](const std::optional<std::u16string>& value, const std::u16string& keyPath,
                           RegistryRootKey root) {
        if (value)
            scratch.plant(keyPath, u"Value", registry_native::kRegSz, regSzBytes(*value), root);
    };
    plant(switches.machine, store, kHkeyLocalMachine);
    // The desktop switches sit in the NonPackaged subkey of the same path. The machine switches go
    // under the local-machine root and the user switches under the current-user root.
    plant(switches.machineDesktop, store + u"\\NonPackaged", kHkeyLocalMachine);
    plant(switches.user, store, kHkeyCurrentUser);
    plant(switches.userDesktop, store + u"\\NonPackaged", kHkeyCurrentUser);
    // The usecase is given the scratch path as its store, so it reads the planted values instead
    // of the system's own key.
    LocationPermissionUsecase usecase(std::make_shared<RegistryIO>(Logger("test")), Logger("test"), store);
    return usecase.isLocationPermissionDenied();
}

} // namespace

TEST(LocationPermissionUsecase, AnySwitchSetToDenyDenies)
{
    struct Case {
        const char* what;
        Switches switches;
        bool denied;
    };
    // Any single "Deny" among the four switches denies, even when the other three are missing.
    // Only that exact text counts: "Prompt", the empty string and "Denied" all leave access
    // allowed.
    const Case cases[] = {
        {"nothing stored", {}, false},
        {"all allowed", {u"Allow", u"Allow", u"Allow", u"Allow"}, false},
        {"location service off", {u"Deny", u"Allow", u"Allow", u"Allow"}, true},
        {"desktop programs off for the machine", {u"Allow", u"Deny", u"Allow", u"Allow"}, true},
        {"apps off for the user", {u"Allow", u"Allow", u"Deny", u"Allow"}, true},
        {"desktop programs off for the user", {u"Allow", u"Allow", u"Allow", u"Deny"}, true},
        {"only the desktop switch stored, off", {std::nullopt, std::nullopt, std::nullopt, u"Deny"}, true},
        {"a text other than Deny", {u"Prompt", u"", u"Allow", u"Denied"}, false},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure inside the loop with the case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(deniedWith(c.switches), c.denied);
    }
}

// A value of the wrong type is treated as not denying. Reading does not stop there: the later
// NonPackaged switch still decides the answer.
TEST(LocationPermissionUsecase, SwitchThatCannotBeReadDeniesNothing)
{
    ScratchRegistryKey scratch;
    const std::u16string store = scratch.below(u"location");
    // A number where the text belongs.
    scratch.plant(store, u"Value", registry_native::kRegDword, {0, 0, 0, 0});
    scratch.plant(store + u"\\NonPackaged", u"Value", registry_native::kRegSz, regSzBytes(u"Allow"));
    LocationPermissionUsecase usecase(std::make_shared<RegistryIO>(Logger("test")), Logger("test"), store);
    EXPECT_FALSE(usecase.isLocationPermissionDenied());

    // The value is replanted under the same usecase object. The changed answer shows that each
    // call reads the registry again rather than keeping an earlier result.
    scratch.plant(store + u"\\NonPackaged", u"Value", registry_native::kRegSz, regSzBytes(u"Deny"));
    EXPECT_TRUE(usecase.isLocationPermissionDenied()) << "the next switch is still read";
}

#ifndef _WIN32
// The stand-in is pointed at the scratch folder, so the system's own key may be written here;
// on Windows it is the user's real setting and stays untouched.
TEST(LocationPermissionUsecase, ApplicationReadsTheSystemsConsentStore)
{
    ScratchRegistryKey scratch;
    // The factory is called without a store path. The scratch key starts empty, so nothing is
    // denied yet.
    const auto usecase = createLocationPermissionUsecase();
    EXPECT_FALSE(usecase->isLocationPermissionDenied());
    // Planting Deny at this fixed path changes the factory-built usecase's answer. That shows the
    // factory reads this path.
    scratch.plant(u"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore\\location"
                  u"\\NonPackaged",
                  u"Value", registry_native::kRegSz, regSzBytes(u"Deny"));
    EXPECT_TRUE(usecase->isLocationPermissionDenied());
}
#endif
