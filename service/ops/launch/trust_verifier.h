#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

// Seam over Authenticode verification (WinTrust and CryptoAPI).
class TrustVerifier {
public:
    virtual ~TrustVerifier() = default;
    // The file's embedded signature is intact, matches the file and chains to a trusted
    // root. With `file`, the verification reads that open handle instead of the path.
    virtual bool VerifyEmbeddedSignature(const std::wstring& path, HANDLE file) = 0;
    // The simple display name of the first signer's certificate, found in the signature's
    // own store by issuer and serial number; nullopt when any step fails or it is empty.
    virtual std::optional<std::string> SignerDisplayName(const std::wstring& path) = 0;
};

std::unique_ptr<TrustVerifier> CreateWin32TrustVerifier();
