/*
 * Checks a program's signature through a TrustVerifier, then compares the signer's display name
 * with the one given at construction; the build stops when ZVA_EXPECTED_SIGNER is not defined.
 */
#include "launch/authenticode_info.h"

#include "ansi_text.h"

#include <utility>

#ifndef ZVA_EXPECTED_SIGNER
#error "ZVA_EXPECTED_SIGNER must name the maker's signing certificate"
#endif

const char* ExpectedSignerName()
{
    return ZVA_EXPECTED_SIGNER;
}

CAuthenticodeInfo::CAuthenticodeInfo(TrustVerifier& verifier, std::string expectedSigner)
    : m_verifier(verifier), m_expectedSigner(std::move(expectedSigner))
{
}

bool CAuthenticodeInfo::isAuthenticodeCheck(const std::string& path, HANDLE file)
{
    std::wstring wide;
    // The wide path plus its terminator must fit kMaxPath: 259 characters pass, 260 fail.
    if (!ansi_text::ToWide(path, wide) || wide.size() + 1 > kMaxPath) {
        return false;
    }
    if (!m_verifier.VerifyEmbeddedSignature(wide, file)) {
        return false;
    }
    const auto signer = m_verifier.SignerDisplayName(wide);
    return signer && isCertificateInfoCheck(*signer);
}

bool CAuthenticodeInfo::isCertificateInfoCheck(const std::string& simpleDisplayName) const
{
    // An empty name never matches, even against an empty expected signer.
    return !simpleDisplayName.empty() && simpleDisplayName == m_expectedSigner;
}
