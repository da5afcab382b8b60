#pragma once

#include "launch/trust_verifier.h"

#include <string>

// The signer check: a program file counts as the maker's only when its signature verifies
// and its signer's display name is exactly the expected one.
class CAuthenticodeInfo {
public:
    static constexpr size_t kMaxPath = 260;

    CAuthenticodeInfo(TrustVerifier& verifier, std::string expectedSigner);

    // `file`, when given, is the program opened for the start; the check then reads it.
    bool isAuthenticodeCheck(const std::string& path, HANDLE file = nullptr);
    bool isCertificateInfoCheck(const std::string& simpleDisplayName) const;

private:
    TrustVerifier& m_verifier;
    std::string m_expectedSigner;
};

// The maker's company name as its signing certificate writes it (a build setting).
const char* ExpectedSignerName();
