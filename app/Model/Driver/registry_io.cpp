/*
 * Reads and writes DWORD and string values in the registry through NativeRegistryKey, turning each
 * native result code into a persistence exception. Each public method opens its own key on the
 * stack, so the key is closed when it goes out of scope, even when an exception leaves. Reads open
 * an existing key and query the value twice, first for its type and size, then for its bytes.
 * Writes create the key path as needed and store the bytes little-endian. Failures are logged at
 * debug or error level, or not at all for a missing value, before the exception is thrown.
 */
#include "Model/Driver/registry_io.h"

#include "runtime/utf16_to_utf8.h"

#include "Model/Driver/registry_io_native.h"
#include "Model/DriverInterface/persistence_exceptions.h"

#include <limits>
#include <new>
#include <optional>
#include <vector>

using namespace registry_native;

namespace {

enum class LogAt { none, debug, error };

// Logs the message at the given level, then throws it as Failure; LogAt::none throws without
// logging.
template <class Failure>
[[noreturn]] void fail(const Logger& logger, LogAt level, const std::string& message)
{
    if (level == LogAt::debug)
        logger.debug(message);
    else if (level == LogAt::error)
        logger.error(message);
    throw Failure(message);
}

void openForRead(const Logger& logger, NativeRegistryKey& key, RegistryRootKey root, const std::u16string& keyPath)
{
    // A missing key becomes PathNotFound and a refused one AccessDenied; any other non-success
    // code is a GeneralException, the only open failure logged as an error.
    const long result = key.open(root, keyPath, kKeyRead);
    if (result == kAccessDenied)
        fail<AccessDenied>(logger, LogAt::debug, "Failed to open registry key.");
    if (result == kFileNotFound)
        fail<PathNotFound>(logger, LogAt::debug, "Registry key not found.");
    if (result != kSuccess)
        fail<GeneralException>(logger, LogAt::error, "Failed to open registry key.");
}

void openForWrite(const Logger& logger, NativeRegistryKey& key, RegistryRootKey root, const std::u16string& keyPath)
{
    // create() makes the key and its missing parents, so no not-found case is mapped here; only
    // access denial gets its own exception.
    const long result = key.create(root, keyPath, kKeyWrite);
    if (result == kAccessDenied)
        fail<AccessDenied>(logger, LogAt::debug, "Failed to open registry key.");
    if (result != kSuccess)
        fail<GeneralException>(logger, LogAt::debug, "Failed to open registry key.");
}

// What a read accepts, and how it refuses anything else after the first query.
struct Accepted {
    std::uint32_t type;
    // When set, the value's byte size must equal it, as for a DWORD; when empty, any size passes.
    std::optional<std::uint32_t> exactSize;
    const char* refusal;
    // Level for the refusal after the first query; a failure in the second query is always logged
    // at debug.
    LogAt refusalLevel;
};

// Asks for the value's type and size, then reads its data into a zero-filled buffer.
std::vector<std::uint8_t> readValue(const Logger& logger, NativeRegistryKey& key, const std::u16string& name,
                                    const Accepted& accepted)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // A null buffer asks only for the type and size. A missing value is KeyNotFound, and a wrong
    // type or size gets the caller's refusal.
    const long queried = key.queryValue(name, type, nullptr, size);
    if (queried == kFileNotFound)
        fail<KeyNotFound>(logger, LogAt::none, "Registry value not found.");
    if (queried != kSuccess || type != accepted.type || (accepted.exactSize && size != *accepted.exactSize))
        fail<GeneralException>(logger, accepted.refusalLevel, accepted.refusal);

    std::vector<std::uint8_t> buffer;
    try {
        // A size too large to allocate becomes a GeneralException instead of escaping as
        // bad_alloc.
        buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
        fail<GeneralException>(logger, LogAt::debug, "Failed to allocate memory for data.");
    }

    std::uint32_t filled = size;
    const long read = key.queryValue(name, type, buffer.data(), filled);
    // The value may have been replaced between the two queries.
    if (read != kSuccess || type != accepted.type || (accepted.exactSize && filled != *accepted.exactSize))
        fail<GeneralException>(logger, LogAt::debug, "Failed to read registry value.");
    // Trims to the bytes actually returned; with exactSize set, filled already equals size, so
    // nothing is trimmed.
    buffer.resize(filled);
    return buffer;
}

} // namespace

RegistryIO::RegistryIO(Logger logger) : _logger(std::move(logger)) {}

std::uint32_t RegistryIO::readRegistryDword(const std::u16string& keyPath, const std::u16string& valueName,
                                            RegistryRootKey root)
{
    NativeRegistryKey key;
    openForRead(_logger, key, root, keyPath);
    // Exactly four bytes: a value of any other size is not a DWORD.
    const auto data = readValue(_logger, key, valueName,
                                {kRegDword, 4u, "Failed to read registry value or Other class", LogAt::debug});
    // The bytes are little-endian: 05 00 00 00 gives 5, and 00 01 00 00 gives 256.
    const std::uint32_t value = std::uint32_t{data[0]} | (std::uint32_t{data[1]} << 8) |
                                (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[3]} << 24);
    _logger.debug("Read RegData: " + std::to_string(value));
    return value;
}

std::u16string RegistryIO::readRegistryRegSz(const std::u16string& keyPath, const std::u16string& valueName,
                                             RegistryRootKey root)
{
    NativeRegistryKey key;
    openForRead(_logger, key, root, keyPath);
    const auto data =
        readValue(_logger, key, valueName, {kRegSz, std::nullopt, "Failed to read registry value.", LogAt::error});
    // Up to the first NUL, or the whole data when another program stored none.
    std::u16string text;
    // Each pair of bytes is one little-endian UTF-16 unit, and an odd trailing byte is ignored; 41
    // 00 42 00 00 00 yields u"AB".
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    _logger.debug("Read RegData: " + utf16ToUtf8(text));
    return text;
}

void RegistryIO::writeRegistryDword(const std::u16string& keyPath, const std::u16string& valueName, std::int64_t value,
                                    RegistryRootKey root)
{
    NativeRegistryKey key;
    openForWrite(_logger, key, root, keyPath);
    // Only the low 32 bits of the 64-bit argument are stored: 0x100000005 is written as 5, and -1
    // as 0xFFFFFFFF.
    const auto low = static_cast<std::uint32_t>(value);
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(low >> 8),
                                  static_cast<std::uint8_t>(low >> 16), static_cast<std::uint8_t>(low >> 24)};
    if (key.setValue(valueName, kRegDword, data, sizeof data) != kSuccess)
        fail<GeneralException>(_logger, LogAt::debug, "Failed to write registry value.");
    _logger.debug("Wrote RegData: " + utf16ToUtf8(valueName) + " = " + std::to_string(low));
}

void RegistryIO::writeRegistryRegSz(const std::u16string& keyPath, const std::u16string& valueName,
                                    const std::u16string& value, RegistryRootKey root)
{
    NativeRegistryKey key;
    openForWrite(_logger, key, root, keyPath);
    // Keeps (size + 1) * 2 within the 32-bit byte count given to setValue: the longest accepted
    // string has 2147483646 units, which is 4294967294 bytes.
    if (value.size() >= std::numeric_limits<std::uint32_t>::max() / 2)
        fail<GeneralException>(_logger, LogAt::debug, "Failed to write registry value.");
    // The units and one terminating NUL, little-endian.
    std::vector<std::uint8_t> data((value.size() + 1) * 2, 0);
    // u"AB" becomes 41 00 42 00 00 00; the last two zero bytes come from the vector's fill.
    for (std::size_t i = 0; i < value.size(); ++i) {
        data[2 * i] = static_cast<std::uint8_t>(value[i]);
        data[2 * i + 1] = static_cast<std::uint8_t>(value[i] >> 8);
    }
    if (key.setValue(valueName, kRegSz, data.data(), static_cast<std::uint32_t>(data.size())) != kSuccess)
        fail<GeneralException>(_logger, LogAt::debug, "Failed to write registry value.");
    _logger.debug("Wrote RegData: " + utf16ToUtf8(valueName) + " = " + utf16ToUtf8(value));
}

void RegistryIO::deleteRegistryKey(const std::u16string& keyPath, const std::u16string& valueName, RegistryRootKey root)
{
    NativeRegistryKey key;
    // Opens with set-value access and does not create, so a missing key path fails here; this and
    // the failures below throw without logging.
    if (key.open(root, keyPath, kKeySetValue) != kSuccess)
        throw GeneralException("Failed to open registry key.");
    // Removes the named value, and the key itself stays. A missing value and any other failure
    // both raise GeneralException with the result code.
    const long result = key.deleteValue(valueName);
    if (result == kFileNotFound)
        throw GeneralException("Delete registry key failed. Error code: " + std::to_string(result));
    if (result != kSuccess)
        throw GeneralException("Faled to delete registry key. Error code: " + std::to_string(result));
    _logger.debug("Deleted RegData: " + utf16ToUtf8(valueName));
}
