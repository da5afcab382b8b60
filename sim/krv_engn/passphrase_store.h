#pragma once

#include <array>
#include <map>
#include <string>

// Access-point passphrases the engine was told to save, kept only as a salted
// SHA-256 hash per SSID.
class PassphraseStore {
public:
    void save(const std::string& ssid, const std::string& passPhrase);
    bool matches(const std::string& ssid, const std::string& passPhrase) const;
    void clear();

private:
    struct Entry {
        std::array<unsigned char, 16> salt;
        std::array<unsigned char, 32> hash;
    };
    static std::array<unsigned char, 32> digest(const std::array<unsigned char, 16>& salt, const std::string& text);

    std::map<std::string, Entry> _entries;
};
