// The test binary carries the executable's resources, so they are checked here.
#include <windows.h>

#include "version_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace versionresource;

#pragma pack(push, 2)
// Packing to 2 bytes gives the 6-byte header and 14-byte entries the exact layout of the
// group-icon resource data, so header + 1 and entries[i] land on the right bytes.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(ExecutableResourcesTest, VersionBlockNamesTheCompanyAndProduct)
{
    // An empty block means the version resource could not be read, and every lookup below would be
    // meaningless.
    auto block = versionBlock(ownPath());
    ASSERT_FALSE(block.empty());
    // The string-table key "040904e4" must match the Translation pair checked at the end: 0x0409
    // followed by 0x04e4, which is 1252.
    expectVersionStrings(block, L"040904e4",
                         {
                             {L"CompanyName", L"Marun Zelvo Corporation"},
                             {L"FileDescription", L"Zelvo Tavlo"},
                             {L"ProductName", L"Zelvo Tavlo"},
                             {L"FileVersion", L"1.0.2.0"},
                             {L"ProductVersion", L"1.0.2.0"},
                             {L"InternalName", L"tvl_app"},
                             {L"OriginalFilename", L"Zelvo Tavlo.exe"},
                         });

    const VS_FIXEDFILEINFO* fixed = fixedVersion(block);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));

    UINT length = 0;
    WORD* translation = nullptr;
    // VerQueryValueW points translation into block's own buffer, so block must outlive these
    // reads. length is in bytes, and 4 bytes hold one language and code-page pair of WORDs.
    ASSERT_TRUE(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);
}

TEST(ExecutableResourcesTest, IconGroup101HoldsFiveTrueColourSizes)
{
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(resource, nullptr);
    const auto* header = static_cast<const IconGroupHeader*>(LockResource(LoadResource(nullptr, resource)));
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->count, 5);
    // The entries follow the header directly, and header + 1 steps over exactly the 6 packed
    // header bytes.
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    std::vector<int> sizes;
    for (int i = 0; i < header->count; ++i) {
        // A width byte cannot hold 256, so 0 stands for it; the expected list therefore begins
        // with 256.
        sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
        EXPECT_EQ(entries[i].bitsPerPixel, 32);
    }
    EXPECT_EQ(sizes, (std::vector<int>{256, 128, 48, 32, 16}));
    // Loading the icon by the same id shows that the group can actually be used, not just found.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

TEST(ExecutableResourcesTest, ManifestAsksForPerMonitorDpiAndNoElevation)
{
    const std::string manifest = manifestOf(nullptr);
    ASSERT_FALSE(manifest.empty());
    // Including the angle brackets matches only the element's text, not the same word in an
    // attribute or a comment.
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    // Each of the four identifiers must appear; streaming os into the failure message names the
    // one that is missing.
    for (const char* os : {"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                           "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "35138b9a-5d96-4fbd-8e2d-a2440225f93a"})
        EXPECT_NE(manifest.find(os), std::string::npos) << os;
}

} // namespace
