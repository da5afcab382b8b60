/*
 * Keeps access-point passphrases per SSID as a 16-byte random salt plus the SHA-256 of the salt
 * followed by the passphrase. It uses CNG on Windows and OpenSSL elsewhere. save draws a fresh
 * salt and overwrites any entry for that SSID. matches rehashes a candidate with the stored salt
 * and compares all 32 bytes. A failure of the random source or the hash throws std::runtime_error.
 */
#include "passphrase_store.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

namespace {

// Because this throws before save assigns the entry, a failed draw leaves the store unchanged.
void randomBytes(unsigned char* out, std::size_t size)
{
#if defined(_WIN32)
    bool ok = BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#else
    bool ok = RAND_bytes(out, static_cast<int>(size)) == 1;
#endif
    if (!ok)
        throw std::runtime_error("no random salt");
}

// Hashes salt first, then text; returns false if any step fails and still releases whatever
// handles were opened.
bool sha256(const unsigned char* salt, std::size_t saltSize, const std::string& text, unsigned char* out)
{
#if defined(_WIN32)
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
              BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
              BCryptHashData(hash, const_cast<unsigned char*>(salt), static_cast<ULONG>(saltSize), 0) == 0 &&
              BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                             static_cast<ULONG>(text.size()), 0) == 0 &&
              BCryptFinishHash(hash, out, 32, 0) == 0;
    if (hash)
        BCryptDestroyHash(hash);
    if (algorithm)
        BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok;
#else
    unsigned int length = 0;
    // EVP_MD_CTX_free accepts null, so a failed allocation needs no separate cleanup path.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 && EVP_DigestUpdate(ctx, salt, saltSize) == 1 &&
              EVP_DigestUpdate(ctx, text.data(), text.size()) == 1 && EVP_DigestFinal_ex(ctx, out, &length) == 1 &&
              length == 32;
    EVP_MD_CTX_free(ctx);
    return ok;
#endif
}

// Compares without stopping at the first difference.
bool sameBytes(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    // The OR of all byte XORs is zero only when every pair is equal, and the loop always runs all
    // size steps.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

std::array<unsigned char, 32> PassphraseStore::digest(const std::array<unsigned char, 16>& salt,
                                                      const std::string& text)
{
    std::array<unsigned char, 32> out{};
    if (!sha256(salt.data(), salt.size(), text, out.data()))
        throw std::runtime_error("passphrase hash failed");
    return out;
}

void PassphraseStore::save(const std::string& ssid, const std::string& passPhrase)
{
    Entry entry{};
    randomBytes(entry.salt.data(), entry.salt.size());
    entry.hash = digest(entry.salt, passPhrase);
    // Replaces any earlier entry for the same SSID, salt included.
    _entries[ssid] = entry;
}

bool PassphraseStore::matches(const std::string& ssid, const std::string& passPhrase) const
{
    auto it = _entries.find(ssid);
    // An SSID never saved never matches, whatever passphrase is given.
    if (it == _entries.end())
        return false;
    auto candidate = digest(it->second.salt, passPhrase);
    return sameBytes(candidate.data(), it->second.hash.data(), candidate.size());
}

void PassphraseStore::clear()
{
    _entries.clear();
}
