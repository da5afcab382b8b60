/*
 * Checks RemovePhotoGalleryScore against a scratch copy of the users root. Each test fills a
 * ScratchRegistry with DWORD values, runs the removal with a version code, and compares the
 * flattened contents() set. Only a WinSATScore of 137 under kUser's key goes; other value names,
 * other data and the S-1-5-18 and .DEFAULT subkeys stay. The version code decides whether kVista,
 * kLive or neither is visited.
 */
#include "photo_gallery_score.h"
#include "scratch_registry.h"

#include <gtest/gtest.h>

namespace {

// kLive and kVista begin with a backslash, so kUser + kLive forms the same subkey path that
// contents() reports.
const std::wstring kUser = L"S-1-5-21-1004336348-1177238915-682003330-1001";
const std::wstring kLive = L"\\Software\\Microsoft\\Windows Live\\Photo Gallery\\Slideshow";
const std::wstring kVista = L"\\Software\\Microsoft\\Windows Photo Gallery\\Slideshow";

TEST(PhotoGalleryScore, OnlyTheScoreOf137OfRealUsersGoes)
{
    ScratchRegistry users(L"Users");
    users.setDword(kUser + kLive, L"WinSATScore", 137);
    users.setDword(kUser + kLive, L"Other", 137);
    users.setDword(L"S-1-5-21-9-9-9-1002" + kLive, L"WinSATScore", 136);
    users.setDword(L"S-1-5-18" + kLive, L"WinSATScore", 137);
    users.setDword(L".DEFAULT" + kLive, L"WinSATScore", 137);

    RemovePhotoGalleryScore(users.root(), 602);

    const auto contents = users.contents();
    EXPECT_FALSE(contents.count(kUser + kLive + L"|WinSATScore=137"));
    EXPECT_TRUE(contents.count(kUser + kLive + L"|Other=137"));
    EXPECT_TRUE(contents.count(L"S-1-5-21-9-9-9-1002" + kLive + L"|WinSATScore=136"));
    EXPECT_TRUE(contents.count(L"S-1-5-18" + kLive + L"|WinSATScore=137"));
    EXPECT_TRUE(contents.count(L".DEFAULT" + kLive + L"|WinSATScore=137"));
    // Later systems never look at the older gallery's key.
    EXPECT_FALSE(contents.count(kUser + kVista));
}

TEST(PhotoGalleryScore, VersionCodesDecideWhichKeysAreLookedAt)
{
    const struct {
        int versionCode;
        bool vistaScoreGoes;
        bool liveScoreGoes;
    } cases[] = {{600, true, true}, {601, false, true}, {604, false, true}, {-1, false, false}};
    for (const auto& c : cases) {
        ScratchRegistry users(L"Users");
        users.setDword(kUser + kVista, L"WinSATScore", 137);
        users.setDword(kUser + kLive, L"WinSATScore", 137);
        RemovePhotoGalleryScore(users.root(), c.versionCode);
        const auto contents = users.contents();
        // count() is 0 once the entry has been removed, so the negation is true exactly when the
        // score went.
        EXPECT_EQ(!contents.count(kUser + kVista + L"|WinSATScore=137"), c.vistaScoreGoes) << c.versionCode;
        EXPECT_EQ(!contents.count(kUser + kLive + L"|WinSATScore=137"), c.liveScoreGoes) << c.versionCode;
    }
}

TEST(PhotoGalleryScore, TheOlderGalleryKeyIsCreatedWhenLookedAt)
{
    ScratchRegistry users(L"Users");
    users.createKey(kUser);
    // Only kUser exists beforehand. With code 600 the visit to kVista leaves that key behind,
    // while kLive, also looked at for 600, is not created.
    RemovePhotoGalleryScore(users.root(), 600);
    const auto contents = users.contents();
    EXPECT_TRUE(contents.count(kUser + kVista));
    EXPECT_FALSE(contents.count(kUser + kLive));
}

} // namespace
