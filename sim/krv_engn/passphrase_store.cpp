#include "passphrase_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

std::array<unsigned char, 32> PassphraseStore::digest(const std::array<unsigned char, 16>& salt,
                                                      const std::string& text)
{
    std::array<unsigned char, 32> out{};
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1
        && EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1
        && EVP_DigestUpdate(ctx, text.data(), text.size()) == 1
        && EVP_DigestFinal_ex(ctx, out.data(), &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || length != out.size())
        throw std::runtime_error("passphrase hash failed");
    return out;
}

void PassphraseStore::save(const std::string& ssid, const std::string& passPhrase)
{
    Entry entry{};
    if (RAND_bytes(entry.salt.data(), static_cast<int>(entry.salt.size())) != 1)
        throw std::runtime_error("no random salt");
    entry.hash = digest(entry.salt, passPhrase);
    _entries[ssid] = entry;
}

bool PassphraseStore::contains(const std::string& ssid) const
{
    return _entries.count(ssid) != 0;
}

bool PassphraseStore::matches(const std::string& ssid, const std::string& passPhrase) const
{
    auto it = _entries.find(ssid);
    if (it == _entries.end())
        return false;
    auto candidate = digest(it->second.salt, passPhrase);
    return CRYPTO_memcmp(candidate.data(), it->second.hash.data(), candidate.size()) == 0;
}

void PassphraseStore::clear()
{
    _entries.clear();
}
