/*
 * Writes text lines into a named shared-memory ring that other processes read, and lets a reader
 * in this process walk that ring. Narrow printf, wide printf, plain wide text and hex dumps all
 * end in WriteLine, which caps a line at 1023 bytes. WriteRecord then adds an optional date and
 * time and stores the line in the slot chosen by the shared counter. A failed mapping leaves the
 * view null, which turns every call into a no-op.
 */
#include "log_manager_win.h"

#include <sddl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// One byte of each 1024-byte record is kept for the terminating NUL.
constexpr size_t kMaxLineBytes = CLogManagerWin::kRecordSize - 1;
constexpr size_t kMaxLineUnits = CLogManagerWin::kRecordSize - 1;
// These are the lengths of "yyyy/mm/dd " and "hh:mm:ss:mmm " without their NUL. With both
// prefixes, 24 bytes of a record are taken, which is why long text is cut into 1000-byte pieces.
constexpr size_t kDatePrefixSize = 11;
constexpr size_t kTimePrefixSize = 13;

// System and administrators: full access; the logged-on user's programs: map for reading
// and writing; nobody else.
constexpr wchar_t kChannelSecurity[] = L"D:P(A;;0xF001F;;;SY)(A;;0xF001F;;;BA)(A;;0x6;;;IU)";

std::string FormatV(const char* format, va_list args)
{
    // A va_list is consumed by a call, so the measuring pass works on a copy and the writing pass
    // uses the original.
    va_list measure;
    va_copy(measure, args);
    const int size = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// The Microsoft form, in which %s takes a wide string in a wide format.
std::wstring FormatWideV(const wchar_t* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int size = _vscwprintf(format, measure);
    va_end(measure);
    if (size <= 0)
        return {};
    std::wstring text(static_cast<size_t>(size), L'\0');
    _vsnwprintf(text.data(), text.size(), format, args);
    return text;
}

std::string ToAnsi(const wchar_t* text, size_t units)
{
    if (units == 0)
        return {};
    // This makes two passes: first the byte count, then the conversion. Passing the unit count
    // rather than -1 keeps a NUL out of the result.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), result.data(), size, nullptr, nullptr);
    return result;
}

} // namespace

CLogManagerWin::CLogManagerWin(const wchar_t* name, LocalTimeSource localTime) : m_localTime(localTime)
{
    InitializeCriticalSection(&m_lock);
    OpenChannel(name);
}

CLogManagerWin::~CLogManagerWin()
{
    CloseChannel();
}

void CLogManagerWin::OpenChannel(const wchar_t* name)
{
    // The name is stored in the ANSI code page, cut to 255 bytes, because the mapping is created
    // through CreateFileMappingA.
    WideCharToMultiByte(CP_ACP, 0, name, -1, m_name, sizeof m_name - 1, nullptr, nullptr);
    m_name[sizeof m_name - 1] = '\0';
    m_readIndex = 0;
    CreateChannelMapping();
}

BOOL CLogManagerWin::CreateChannelMapping()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kChannelSecurity, SDDL_REVISION_1, &descriptor, nullptr))
        return FALSE;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0,
                                   static_cast<DWORD>(kMappingSize), m_name);
    // GetLastError is read at once, before LocalFree can overwrite it. ERROR_ALREADY_EXISTS means
    // another process made the mapping.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    if (m_mapping == nullptr)
        return FALSE;
    m_view = static_cast<unsigned char*>(MapViewOfFile(m_mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kMappingSize));
    if (m_view == nullptr)
        return FALSE;
    // Only the creator zeroes the ring and sets the defaults: stamps on and channel off. A process
    // that opens an existing channel keeps the switches another program set.
    if (!existed) {
        std::memset(m_view, 0, kMappingSize);
        SetPrintDate(true);
        SetPrintTime(true);
        SetEnabled(false);
    }
    return TRUE;
}

void CLogManagerWin::CloseChannel()
{
    if (m_view != nullptr)
        UnmapViewOfFile(m_view);
    if (m_mapping != nullptr)
        CloseHandle(m_mapping);
    m_view = nullptr;
    m_mapping = nullptr;
    // The lock is deleted here, so CloseChannel may run only once, from the destructor.
    DeleteCriticalSection(&m_lock);
}

void CLogManagerWin::SetEnabled(bool on)
{
    if (m_view != nullptr)
        m_view[0] = on ? 1 : 0;
}

void CLogManagerWin::SetPrintDate(bool on)
{
    if (m_view != nullptr)
        m_view[1] = on ? 1 : 0;
}

void CLogManagerWin::SetPrintTime(bool on)
{
    if (m_view != nullptr)
        m_view[2] = on ? 1 : 0;
}

bool CLogManagerWin::IsEnabled() const
{
    return m_view != nullptr && m_view[0] == 1;
}

uint32_t CLogManagerWin::Counter() const
{
    // Header bytes 4 to 7 count every record ever written. The read is volatile because other
    // processes update the same memory.
    return *reinterpret_cast<volatile const uint32_t*>(m_view + 4);
}

char* CLogManagerWin::Slot(uint32_t index) const
{
    // The counter keeps growing while the slot wraps, so counter 1025 selects slot 1.
    return reinterpret_cast<char*>(m_view + kHeaderSize + kRecordSize * (index % kRecordCount));
}

void CLogManagerWin::LogPrintf(const char* format, ...)
{
    if (!IsEnabled())
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    // Text of up to 1000 bytes becomes one record with its prefix. Longer text becomes 1000-byte
    // pieces, of which only the first is prefixed; 2500 bytes give pieces of 1000, 1000 and 500.
    if (text.size() <= kPieceSize) {
        WriteLine(text.c_str(), FALSE);
        return;
    }
    for (size_t offset = 0; offset < text.size(); offset += kPieceSize)
        WriteLine(text.substr(offset, kPieceSize).c_str(), offset == 0 ? FALSE : TRUE);
}

void CLogManagerWin::LogPrintfW(const wchar_t* format, ...)
{
    if (!IsEnabled())
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = FormatWideV(format, args);
    va_end(args);
    WriteWide(text.c_str(), text.size());
}

void CLogManagerWin::LogTextW(const wchar_t* text)
{
    if (!IsEnabled() || text == nullptr)
        return;
    WriteWide(text, std::wcslen(text));
}

void CLogManagerWin::WriteWide(const wchar_t* text, size_t units)
{
    std::wstring line(text, units);
    // The text is cut to 1020 units plus "...", 1023 in all. Multibyte code pages can still make
    // the converted bytes longer, and WriteLine cuts those again.
    if (line.size() > kMaxLineUnits)
        line = line.substr(0, kMaxLineUnits - 3) + L"...";
    WriteLine(ToAnsi(line.c_str(), line.size()).c_str(), FALSE);
}

void CLogManagerWin::WriteLine(const char* text, BOOL noPrefix)
{
    char buffer[kRecordSize] = {};
    const size_t length = std::strlen(text);
    // Overlong text keeps 1020 bytes and ends in "...". The zeroed buffer leaves every result
    // NUL-terminated.
    if (length > kMaxLineBytes) {
        std::memcpy(buffer, text, kMaxLineBytes - 3);
        std::memcpy(buffer + kMaxLineBytes - 3, "...", 3);
    } else {
        std::memcpy(buffer, text, length);
    }
    // This is the only enabled check on the hex dump path, which formats its lines before reaching
    // here.
    if (IsEnabled())
        WriteRecord(buffer, noPrefix);
}

void CLogManagerWin::WriteRecord(const char* text, BOOL noPrefix)
{
    if (m_view == nullptr)
        return;
    EnterCriticalSection(&m_lock);
    // The counter is read and advanced under the lock, so two threads using this object never
    // claim the same slot.
    const uint32_t counter = Counter();
    char* slot = Slot(counter);
    size_t used = 0;
    const bool printDate = m_view[1] != 0;
    const bool printTime = m_view[2] != 0;
    if (!noPrefix && (printDate || printTime)) {
        SYSTEMTIME now{};
        m_localTime(&now);
        char prefix[32];
        if (printDate) {
            std::snprintf(prefix, sizeof prefix, "%04d/%02d/%02d ", now.wYear, now.wMonth, now.wDay);
            std::memcpy(slot + used, prefix, kDatePrefixSize);
            used += kDatePrefixSize;
        }
        if (printTime) {
            std::snprintf(prefix, sizeof prefix, "%02d:%02d:%02d:%03d ", now.wHour, now.wMinute, now.wSecond,
                          now.wMilliseconds);
            std::memcpy(slot + used, prefix, kTimePrefixSize);
            used += kTimePrefixSize;
        }
    }
    // The text is clamped to the room left after the prefix, and the rest of the slot is zeroed,
    // so nothing of the previous lap's record remains.
    const size_t length = std::min(std::strlen(text), kRecordSize - used);
    std::memcpy(slot + used, text, length);
    std::memset(slot + used + length, 0, kRecordSize - used - length);
    *reinterpret_cast<volatile uint32_t*>(m_view + 4) = counter + 1;
    LeaveCriticalSection(&m_lock);
}

void CLogManagerWin::LogHexDump(const void* data, size_t length)
{
    WriteLine("", FALSE);
    WriteLine("          00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", FALSE);
    WriteLine("          ------------------------------------------------", FALSE);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Each row covers 16 bytes: the offset in decimal, the hex bytes with an extra space before
    // the ninth, then printable ASCII with dots for other bytes. A full row is 78 characters; 20
    // bytes give two rows, the second with 12 blank columns.
    for (size_t offset = 0; offset < length; offset += 16) {
        char line[128];
        int used = std::snprintf(line, sizeof line, "%08d  ", static_cast<int>(offset));
        for (size_t i = 0; i < 16; ++i) {
            if (i == 8)
                line[used++] = ' ';
            if (offset + i < length)
                used += std::snprintf(line + used, sizeof line - used, "%02x ", bytes[offset + i]);
            else
                used += std::snprintf(line + used, sizeof line - used, "   ");
        }
        line[used++] = ' ';
        line[used++] = ' ';
        for (size_t i = 0; i < 16; ++i) {
            if (i == 8)
                line[used++] = ' ';
            if (offset + i < length) {
                const unsigned char c = bytes[offset + i];
                line[used++] = (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
            } else {
                line[used++] = ' ';
            }
        }
        line[used] = '\0';
        WriteLine(line, FALSE);
    }
}

BOOL CLogManagerWin::ReadNextRecord(const char** record)
{
    if (m_view == nullptr)
        return FALSE;
    EnterCriticalSection(&m_lock);
    const uint32_t counter = Counter();
    LeaveCriticalSection(&m_lock);
    const uint32_t read = m_readIndex;
    if (counter <= read)
        return FALSE;
    // When the reader is fewer than 1024 records behind, it gets the next record. Otherwise it has
    // been lapped and restarts: with counter 2050 and the reader at 0, it gets slot 0 and its
    // cursor moves to 2049.
    if (counter - read < kRecordCount) {
        *record = Slot(read);
        m_readIndex = read + 1;
    } else {
        *record = Slot(0);
        m_readIndex = (counter & ~static_cast<uint32_t>(kRecordCount - 1)) + 1;
    }
    return TRUE;
}
