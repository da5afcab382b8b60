#include "launch/trust_verifier.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace {

class Win32TrustVerifier : public TrustVerifier {
public:
    bool VerifyEmbeddedSignature(const std::wstring& path, HANDLE file) override
    {
        WINTRUST_FILE_INFO fileInfo = {};
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = path.c_str();
        fileInfo.hFile = file;
        WINTRUST_DATA data = {};
        data.cbStruct = sizeof(data);
        data.dwUIChoice = WTD_UI_NONE;
        // Revocation is not checked online: a PC without network access can still start
        // the maker's program.
        data.fdwRevocationChecks = WTD_REVOKE_NONE;
        data.dwUnionChoice = WTD_CHOICE_FILE;
        data.pFile = &fileInfo;
        data.dwStateAction = WTD_STATEACTION_VERIFY;
        data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        return status == ERROR_SUCCESS;
    }

    std::optional<std::string> SignerDisplayName(const std::wstring& path) override
    {
        HCERTSTORE store = nullptr;
        HCRYPTMSG message = nullptr;
        DWORD encoding = 0;
        DWORD contentType = 0;
        DWORD formatType = 0;
        if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                              CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType, &formatType, &store, &message,
                              nullptr)) {
            return std::nullopt;
        }
        std::optional<std::string> name = NameOfFirstSigner(store, message);
        CertCloseStore(store, 0);
        CryptMsgClose(message);
        return name;
    }

private:
    static std::optional<std::string> NameOfFirstSigner(HCERTSTORE store, HCRYPTMSG message)
    {
        DWORD size = 0;
        if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) || size == 0) {
            return std::nullopt;
        }
        std::vector<unsigned char> room(size);
        if (!CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, room.data(), &size)) {
            return std::nullopt;
        }
        const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(room.data());
        CERT_INFO wanted = {};
        wanted.Issuer = signer->Issuer;
        wanted.SerialNumber = signer->SerialNumber;
        PCCERT_CONTEXT certificate = CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                                CERT_FIND_SUBJECT_CERT, &wanted, nullptr);
        if (certificate == nullptr) {
            return std::nullopt;
        }
        std::optional<std::string> name;
        const DWORD length = CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
        if (length > 1) {
            std::string text(length, '\0');
            CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, text.data(), length);
            text.resize(length - 1);
            name = text;
        }
        CertFreeCertificateContext(certificate);
        return name;
    }
};

} // namespace

std::unique_ptr<TrustVerifier> CreateWin32TrustVerifier()
{
    return std::make_unique<Win32TrustVerifier>();
}
