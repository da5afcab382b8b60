/*
 * Reads and writes one root key's hive as a line-based text file. The file holds a header line,
 * then for each key a bracketed escaped path, an optional !denied line and one name=type:hex line
 * per value. RegistryHive keeps the keys in file order in a vector, with an index by case-folded
 * path beside it; load rebuilds both, addKey extends both, and save writes the vector back through
 * a temporary file. References into the key vector stay valid only until the next addKey, which
 * may reallocate.
 */
#include "Model/Driver/registry_io_file_hive.h"

#include "Utility/xdg_config_home.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr const char* kHeader = "ZTREG 1";

// Only ASCII a to z fold to upper case; every other unit, non-ASCII letters included, must match
// exactly.
char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool sameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

std::u16string folded(std::u16string name)
{
    for (char16_t& c : name)
        c = foldAscii(c);
    return name;
}

// Printable ASCII stays; every other unit and the format's own marks become %XXXX.
std::string escape(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        // Escaping %, =, [, ] and ! keeps lines unambiguous: a value line can never look like a
        // key line or the !denied line, and its first = always ends the name. For example, [
        // becomes %005B.
        if (c >= 0x20 && c <= 0x7E && c != u'%' && c != u'=' && c != u'[' && c != u']' && c != u'!') {
            out += static_cast<char>(c);
        } else {
            char hex[6];
            std::snprintf(hex, sizeof hex, "%%%04X", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool unescape(const std::string& text, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
            continue;
        }
        // A % needs four hex digits after it: %0041 gives u'A'. A shorter tail or a non-hex digit
        // rejects the whole text.
        if (i + 4 >= text.size())
            return false;
        unsigned unit = 0;
        for (int k = 1; k <= 4; ++k) {
            const int d = hexDigit(text[i + k]);
            if (d < 0)
                return false;
            unit = unit * 16 + static_cast<unsigned>(d);
        }
        out += static_cast<char16_t>(unit);
        i += 4;
    }
    return true;
}

bool parseValue(const std::string& line, RegistryHiveValue& value)
{
    const auto equals = line.find('=');
    // The colon is searched for only after the =. For example, Count=4:05000000 gives name Count,
    // type 4 and bytes 05 00 00 00.
    const auto colon = line.find(':', equals);
    if (equals == std::string::npos || colon == std::string::npos || !unescape(line.substr(0, equals), value.name))
        return false;
    const std::string type = line.substr(equals + 1, colon - equals - 1);
    // At most ten digits keep strtoull from overflowing; the range check below then rejects
    // anything above 32 bits.
    if (type.empty() || type.find_first_not_of("0123456789") != std::string::npos || type.size() > 10)
        return false;
    const unsigned long long parsedType = std::strtoull(type.c_str(), nullptr, 10);
    if (parsedType > 0xFFFFFFFFull)
        return false;
    value.type = static_cast<std::uint32_t>(parsedType);
    const std::string hex = line.substr(colon + 1);
    // Two hex digits make one byte, so an odd length is malformed; an empty hex part is a value
    // with no bytes.
    if (hex.size() % 2 != 0)
        return false;
    value.data.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        value.data.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

std::u16string parentOf(const std::u16string& keyPath)
{
    // The parent of A\B\C is A\B, and the parent of a single name such as A is the root key's
    // empty path.
    const auto slash = keyPath.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : keyPath.substr(0, slash);
}

} // namespace

RegistryHiveValue* RegistryHiveKey::findValue(const std::u16string& name)
{
    for (auto& value : values)
        if (sameName(value.name, name))
            return &value;
    return nullptr;
}

std::filesystem::path RegistryHive::fileOf(RegistryRootKey root)
{
    const char* rootName = root == kHkeyCurrentUser    ? "HKEY_CURRENT_USER"
                           : root == kHkeyLocalMachine ? "HKEY_LOCAL_MACHINE"
                                                       : nullptr;
    // Only the current-user and local-machine roots have files; other roots, or an empty
    // configuration home, give an empty path.
    if (!rootName)
        return {};
    const std::filesystem::path config = xdgConfigHome();
    if (config.empty())
        return {};
    return config / "Marun Zelvo Corporation" / "registry" / rootName;
}

bool RegistryHive::isValidPath(const std::u16string& keyPath)
{
    if (keyPath.empty())
        return true;
    return keyPath.front() != u'\\' && keyPath.back() != u'\\' && keyPath.find(u"\\\\") == std::u16string::npos;
}

bool RegistryHive::load(const std::filesystem::path& file)
{
    _keys.clear();
    _index.clear();
    std::error_code error;
    // A missing file loads as an empty hive and succeeds, but an error while checking whether it
    // exists fails the load.
    if (!std::filesystem::exists(file, error))
        return !error;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // Lines end in LF or CRLF (a file edited on Windows).
    const auto readLine = [&] {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    if (!in || !readLine() || line != kHeader)
        return false;
    // The current key's value names, folded: duplicates are found without a scan per value.
    std::unordered_set<std::u16string> valueNames;
    while (readLine()) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            RegistryHiveKey key;
            // A key line fails the load if its path cannot be unescaped, is not valid, or repeats
            // an earlier key's path up to ASCII case.
            if (!unescape(line.substr(1, line.size() - 2), key.path) || !isValidPath(key.path) ||
                !_index.emplace(folded(key.path), _keys.size()).second)
                return false;
            _keys.push_back(std::move(key));
            valueNames.clear();
        } else if (_keys.empty()) {
            return false;
        } else if (line == "!denied") {
            _keys.back().denied = true;
        } else {
            RegistryHiveValue value;
            // Value names must be unique within a key up to ASCII case; a repeated name fails the
            // whole load.
            if (!parseValue(line, value) || !valueNames.insert(folded(value.name)).second)
                return false;
            _keys.back().values.push_back(std::move(value));
        }
    }
    return !in.bad();
}

bool RegistryHive::save(const std::filesystem::path& file) const
{
    std::ostringstream out;
    out << kHeader << '\n';
    for (const auto& key : _keys) {
        out << '[' << escape(key.path) << "]\n";
        if (key.denied)
            out << "!denied\n";
        for (const auto& value : key.values) {
            out << escape(value.name) << '=' << value.type << ':';
            for (std::uint8_t byte : value.data) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", byte);
                out << hex;
            }
            out << '\n';
        }
    }
    const std::string text = out.str();

    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return false;
    // The temporary file sits beside the hive, so rename replaces the old file in one step within
    // one file system. The process id keeps concurrent writers apart, and mode 0600 limits the
    // file to its owner.
    const std::filesystem::path temp = file.string() + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // The text must be fully written and flushed to disk before the rename. On any failure the
    // temporary file is removed and the old hive stays as it was.
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

RegistryHiveKey* RegistryHive::findKey(const std::u16string& keyPath)
{
    const auto it = _index.find(folded(keyPath));
    return it == _index.end() ? nullptr : &_keys[it->second];
}

RegistryHiveKey& RegistryHive::nearestExistingKey(const std::u16string& keyPath)
{
    // Walks up one level at a time; if even the empty root path is missing it is added, so a key
    // is always returned.
    for (std::u16string path = keyPath;; path = parentOf(path)) {
        if (RegistryHiveKey* key = findKey(path))
            return *key;
        if (path.empty())
            return addKey(path);
    }
}

RegistryHiveKey& RegistryHive::addKey(const std::u16string& keyPath)
{
    if (RegistryHiveKey* key = findKey(keyPath))
        return *key;
    // Parents are added first, so each key comes after its parent in the vector and in the saved
    // file.
    if (!keyPath.empty())
        addKey(parentOf(keyPath));
    _index.emplace(folded(keyPath), _keys.size());
    _keys.push_back(RegistryHiveKey{keyPath, false, {}});
    return _keys.back();
}
