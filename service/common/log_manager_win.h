#pragma once

#include "log_manager.h"

#include <cstdint>

// One named shared-memory log channel: an 8-byte header (enabled, print date, print time,
// spare, 32-bit write counter) and a ring of 1024 records of 1024 bytes. Other programs
// open the same mapping by name to switch the channel on and to read it.
class CLogManagerWin : public CLogManager {
public:
    static constexpr size_t kRecordSize = 1024;
    static constexpr size_t kRecordCount = 1024;
    static constexpr size_t kHeaderSize = 8;
    static constexpr size_t kMappingSize = kHeaderSize + kRecordSize * kRecordCount;
    // Pieces that LogPrintf cuts a long text into.
    static constexpr size_t kPieceSize = 1000;

    using LocalTimeSource = void (*)(SYSTEMTIME*);

    explicit CLogManagerWin(const wchar_t* name, LocalTimeSource localTime = &GetLocalTime);
    ~CLogManagerWin() override;
    CLogManagerWin(const CLogManagerWin&) = delete;
    CLogManagerWin& operator=(const CLogManagerWin&) = delete;

    void LogPrintf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void LogPrintfW(const wchar_t* format, ...) override;
    void LogTextW(const wchar_t* text) override;
    void LogHexDump(const void* data, size_t length) override;

    void SetEnabled(bool on);
    void SetPrintDate(bool on);
    void SetPrintTime(bool on);

    void WriteLine(const char* text, BOOL noPrefix);
    void WriteRecord(const char* text, BOOL noPrefix);
    // Reader's cursor: the next unread record, or the start of the current lap when the
    // writers have overtaken the reader. The record points into the mapping.
    BOOL ReadNextRecord(const char** record);

    bool HasView() const { return m_view != nullptr; }

private:
    void OpenChannel(const wchar_t* name);
    BOOL CreateChannelMapping();
    void CloseChannel();
    bool IsEnabled() const;
    void WriteWide(const wchar_t* text, size_t units);
    uint32_t Counter() const;
    char* Slot(uint32_t index) const;

    char m_name[256] = {};
    HANDLE m_mapping = nullptr;
    unsigned char* m_view = nullptr;
    uint32_t m_readIndex = 0;
    CRITICAL_SECTION m_lock;
    LocalTimeSource m_localTime;
};
