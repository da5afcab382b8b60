/*
 * Verifies that CComSecurity builds a valid security descriptor with valid owner and group SIDs.
 * Its DACL must hold exactly three access-allowed entries: local system, built-in administrators
 * and interactive users, in that order. Each entry must grant COM execute, local execute and local
 * activate rights.
 */
#include "com_security.h"

#include <gtest/gtest.h>

namespace {

TEST(ComSecurity, OnlySystemAdministratorsAndInteractiveUsersGetLocalAccess)
{
    CComSecurity security;
    ASSERT_TRUE(security.Build());
    EXPECT_TRUE(IsValidSecurityDescriptor(security.Descriptor()));

    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(security.Descriptor(), &present, &acl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl->AceCount, 3);

    const WELL_KNOWN_SID_TYPE expected[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinInteractiveSid};
    // Each ACE is compared with expected[i], so reordering the entries fails the test even when
    // the set of SIDs is the same.
    for (DWORD i = 0; i < 3; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(acl, i, &entry));
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Mask,
                  static_cast<DWORD>(COM_RIGHTS_EXECUTE | COM_RIGHTS_EXECUTE_LOCAL | COM_RIGHTS_ACTIVATE_LOCAL));
        EXPECT_TRUE(IsWellKnownSid(&ace->SidStart, expected[i])) << i;
    }

    PSID owner = nullptr;
    PSID group = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorOwner(security.Descriptor(), &owner, &defaulted));
    ASSERT_TRUE(GetSecurityDescriptorGroup(security.Descriptor(), &group, &defaulted));
    EXPECT_TRUE(owner != nullptr && IsValidSid(owner));
    EXPECT_TRUE(group != nullptr && IsValidSid(group));
}

} // namespace
