/*
 * Tests CLogManagerWin's named shared-memory ring through a second view of the mapping. Byte 0
 * switches logging on only when it is 1, and bytes 1 and 2 turn the date and time prefixes on.
 * Bytes 4 to 7 hold a 32-bit record counter. 1024 slots of 1024 bytes start at offset 8, and a
 * record goes to slot counter mod 1024. Each fixture gets its own mapping name and a fixed clock.
 */
#include "log_channels.h"
#include "log_manager_win.h"

#include <aclapi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void FixedTime(SYSTEMTIME* now)
{
    *now = SYSTEMTIME{2024, 1, 2, 2, 3, 4, 5, 6};
}

std::wstring UniqueName()
{
    // The process id plus a per-process serial keeps names distinct across fixtures and across
    // test processes.
    static int serial = 0;
    return L"Global\\ZVA_TEST_LOG_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
}

// A second view of the same mapping, as another program would open it.
class ChannelView {
public:
    explicit ChannelView(const std::wstring& name)
    {
        m_mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
        if (m_mapping != nullptr)
            m_bytes = static_cast<unsigned char*>(MapViewOfFile(m_mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    }
    ~ChannelView()
    {
        if (m_bytes != nullptr)
            UnmapViewOfFile(m_bytes);
        if (m_mapping != nullptr)
            CloseHandle(m_mapping);
    }
    unsigned char* bytes() const { return m_bytes; }
    uint32_t counter() const
    {
        uint32_t value;
        // memcpy reads the counter at offset 4 without needing the mapped bytes to be aligned.
        std::memcpy(&value, m_bytes + 4, 4);
        return value;
    }
    void setCounter(uint32_t value) { std::memcpy(m_bytes + 4, &value, 4); }
    const char* slot(size_t i) const { return reinterpret_cast<const char*>(m_bytes + 8 + 1024 * i); }
    // strnlen stops at 1024, so a slot filled to its last byte with no terminator still reads as
    // exactly 1024 characters.
    std::string record(size_t i) const { return std::string(slot(i), strnlen(slot(i), 1024)); }
    bool slotZeroFrom(size_t i, size_t from) const
    {
        for (size_t b = from; b < 1024; ++b)
            if (slot(i)[b] != 0)
                return false;
        return true;
    }

private:
    HANDLE m_mapping = nullptr;
    unsigned char* m_bytes = nullptr;
};

class LogManagerWinTest : public ::testing::Test {
protected:
    void enable(bool date, bool time)
    {
        view.bytes()[0] = 1;
        view.bytes()[1] = date;
        view.bytes()[2] = time;
    }

    // Members initialise in declaration order. The channel creates the mapping before `view` opens
    // it by name; opening first would find nothing.
    std::wstring name = UniqueName();
    CLogManagerWin channel{name.c_str(), &FixedTime};
    ChannelView view{name};
};

TEST_F(LogManagerWinTest, FreshChannelIsSwitchedOffWithBothPrefixesOn)
{
    ASSERT_TRUE(channel.HasView());
    ASSERT_NE(view.bytes(), nullptr);
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(view.bytes(), &info, sizeof info);
    EXPECT_GE(info.RegionSize, CLogManagerWin::kMappingSize);
    EXPECT_EQ(view.bytes()[0], 0);
    EXPECT_EQ(view.bytes()[1], 1);
    EXPECT_EQ(view.bytes()[2], 1);
    for (size_t i = 3; i < CLogManagerWin::kMappingSize; ++i)
        ASSERT_EQ(view.bytes()[i], 0) << "byte " << i;

    // Only the value 1 enables the channel; with 0, 2 or 255 none of the four writers moves the
    // counter.
    for (unsigned char enabled : {0, 2, 255}) {
        view.bytes()[0] = enabled;
        channel.LogPrintf("%s", "dropped");
        channel.LogTextW(L"dropped");
        channel.LogPrintfW(L"%s", L"dropped");
        channel.LogHexDump("abc", 3);
        EXPECT_EQ(view.counter(), 0u) << "enabled byte " << int(enabled);
    }
    EXPECT_EQ(view.record(0), "");
}

TEST_F(LogManagerWinTest, OnlySystemAdministratorsAndInteractiveUsersMayOpenAChannel)
{
    HANDLE mapping = OpenFileMappingW(READ_CONTROL, FALSE, name.c_str());
    ASSERT_NE(mapping, nullptr);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(mapping, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    // Interactive users get only read and write, not the full FILE_MAP_ALL_ACCESS that system and
    // administrators hold.
    ASSERT_EQ(dacl->AceCount, 3);
    const struct {
        WELL_KNOWN_SID_TYPE sid;
        DWORD mask;
    } expected[] = {
        {WinLocalSystemSid, FILE_MAP_ALL_ACCESS},
        {WinBuiltinAdministratorsSid, FILE_MAP_ALL_ACCESS},
        {WinInteractiveSid, FILE_MAP_READ | FILE_MAP_WRITE},
    };
    for (DWORD i = 0; i < 3; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &entry));
        auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(ace->Mask, expected[i].mask) << i;
        EXPECT_TRUE(IsWellKnownSid(&ace->SidStart, expected[i].sid)) << i;
    }
    LocalFree(descriptor);
    CloseHandle(mapping);
}

TEST_F(LogManagerWinTest, RecordCarriesTheLocalDateAndTimePrefixes)
{
    enable(true, true);
    view.setCounter(41);
    // Filling slot 41 with 'x' first shows that writing a record clears the whole slot beyond its
    // text.
    std::memset(const_cast<char*>(view.slot(41)), 'x', 1024);
    channel.LogPrintf("%s", "abc");
    EXPECT_EQ(view.counter(), 42u);
    EXPECT_EQ(view.record(41), "2024/01/02 03:04:05:006 abc");
    // The prefix is 24 bytes: ten of date, a space, twelve of time and a space. The 3-byte text
    // therefore ends at offset 27.
    EXPECT_TRUE(view.slotZeroFrom(41, 27));

    const struct {
        bool date, time;
        const char* expected;
    } cases[] = {
        {true, false, "2024/01/02 abc"},
        {false, true, "03:04:05:006 abc"},
        {false, false, "abc"},
    };
    for (const auto& c : cases) {
        enable(c.date, c.time);
        channel.LogPrintf("abc");
        EXPECT_EQ(view.record((view.counter() - 1) % 1024), c.expected);
    }
}

TEST_F(LogManagerWinTest, RingWrapsAndOverwritesTheOldestSlotWhole)
{
    enable(false, false);
    const std::string longLine(900, 'L');
    channel.LogPrintf("%s", longLine.c_str());
    for (int i = 1; i < 1024; ++i)
        channel.LogPrintf("line %d", i);
    EXPECT_EQ(view.record(0), longLine);
    // After 1024 writes, slots 0 to 1023 are full. This 1025th write lands in slot 0 again and
    // replaces the 900-character line entirely.
    channel.LogPrintf("short");
    EXPECT_EQ(view.counter(), 1025u);
    EXPECT_EQ(view.record(0), "short");
    EXPECT_TRUE(view.slotZeroFrom(0, 5));
    EXPECT_EQ(view.record(1), "line 1");

    // The counter itself wraps at 2^32 while slots go on in order.
    view.setCounter(0xFFFFFFFFu);
    // 0xFFFFFFFF mod 1024 is 1023. Because 2^32 is a multiple of 1024, the next slot after the
    // counter rolls to 0 is slot 0, as it should be.
    channel.LogPrintf("last");
    EXPECT_EQ(view.counter(), 0u);
    EXPECT_EQ(view.record(1023), "last");
}

TEST_F(LogManagerWinTest, LongPrintfTextIsCutIntoPiecesAndOnlyTheFirstHasPrefixes)
{
    enable(true, true);
    std::string text(2500, 'a');
    std::memset(text.data() + 1000, 'b', 1000);
    std::memset(text.data() + 2000, 'c', 500);
    channel.LogPrintf("%s", text.c_str());
    // Each piece holds 1000 text bytes whether or not it has prefixes, so the 2500 characters take
    // slots 0, 1 and 2.
    ASSERT_EQ(view.counter(), 3u);
    // 24 bytes of prefix and 1000 of text fill the slot to its last byte, with no terminator.
    EXPECT_EQ(std::string(view.slot(0), 1024), "2024/01/02 03:04:05:006 " + std::string(1000, 'a'));
    EXPECT_EQ(view.record(1), std::string(1000, 'b'));
    EXPECT_EQ(view.record(2), std::string(500, 'c'));
}

TEST_F(LogManagerWinTest, OverlongLinesEndInAnEllipsis)
{
    enable(false, false);
    const std::string exact(1023, 'e');
    channel.WriteLine(exact.c_str(), FALSE);
    EXPECT_EQ(view.record(0), exact);

    // 1023 characters plus the terminator fill a slot. With one more, the line is cut to 1020
    // characters followed by three dots, 1023 in all.
    const std::string longer(1024, 'f');
    channel.WriteLine(longer.c_str(), FALSE);
    EXPECT_EQ(view.record(1), std::string(1020, 'f') + "...");

    const std::wstring wide(1500, L'w');
    channel.LogTextW(wide.c_str());
    // Wide text is cut the same way; it is not split across slots as LogPrintf text is.
    EXPECT_EQ(view.record(2), std::string(1020, 'w') + "...");

    channel.LogPrintfW(L"%s=%d", L"wide", 7);
    EXPECT_EQ(view.record(3), "wide=7");

    // With prefixes on, a whole line is cut at the slot's end.
    enable(true, true);
    channel.WriteLine(exact.c_str(), FALSE);
    // The 1023-character line loses its last 23 characters and gets no dots: the 24 prefix bytes
    // plus 1000 text bytes leave no room even for a terminator.
    EXPECT_EQ(std::string(view.slot(4), 1024), "2024/01/02 03:04:05:006 " + std::string(1000, 'e'));
}

TEST_F(LogManagerWinTest, HexDumpWritesHeadingRuleAndDecimalOffsets)
{
    enable(false, false);
    unsigned char data[20];
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<unsigned char>(i < 10 ? 0x41 + i : i);
    channel.LogHexDump(data, sizeof data);
    ASSERT_EQ(view.counter(), 5u);
    EXPECT_EQ(view.record(0), "");
    EXPECT_EQ(view.record(1), "          00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_EQ(view.record(2), "          " + std::string(48, '-'));
    // Data bytes print in lower-case hex with an extra space after the eighth, followed by the
    // bytes as characters with non-printing ones shown as dots. The line is 10+23+2+23+3+17 = 78
    // characters.
    EXPECT_EQ(view.record(3), "00000000  41 42 43 44 45 46 47 48  49 4a 0a 0b 0c 0d 0e 0f   ABCDEFGH IJ......");
    // The short last line pads the 12 missing bytes and the character column with spaces to the
    // same 78. Its offset 16 is printed in decimal.
    EXPECT_EQ(view.record(4),
              "00000016  10 11 12 13 " + std::string(4 * 3 + 1 + 8 * 3, ' ') + "  ...." + std::string(4 + 1 + 8, ' '));
    EXPECT_EQ(view.record(3).size(), 78u);
    EXPECT_EQ(view.record(4).size(), 78u);

    channel.LogHexDump(data, 0);
    // An empty dump still writes the blank, heading and rule lines, which moves the counter from 5
    // to 8.
    EXPECT_EQ(view.counter(), 8u);
}

TEST_F(LogManagerWinTest, ReaderFollowsTheWritersAndSkipsToTheCurrentLapWhenOvertaken)
{
    CLogManagerWin reader(name.c_str());
    const char* record = nullptr;
    EXPECT_FALSE(reader.ReadNextRecord(&record));

    enable(false, false);
    for (int i = 0; i < 10; ++i)
        channel.LogPrintf("r%d", i);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(reader.ReadNextRecord(&record));
        EXPECT_STREQ(record, ("r" + std::to_string(i)).c_str());
    }
    EXPECT_FALSE(reader.ReadNextRecord(&record));

    // Counter 2000 with the reader at 10: the writers lapped it; it goes on from slot 0.
    view.setCounter(2000);
    // 2000 is one full lap of 1024 plus 976, so the reader at 10 is more than a lap behind. Slot 0
    // still holds r0 because only the counter was changed.
    ASSERT_TRUE(reader.ReadNextRecord(&record));
    EXPECT_STREQ(record, "r0");
    ASSERT_TRUE(reader.ReadNextRecord(&record));
    EXPECT_STREQ(record, "r1");
}

TEST_F(LogManagerWinTest, AnExistingMappingIsUsedUnchanged)
{
    enable(false, true);
    channel.LogPrintf("kept");
    // A second writer on the same name leaves the header and counter as they were. Its record
    // therefore uses the existing time-only setting and goes to slot 1.
    CLogManagerWin second(name.c_str(), &FixedTime);
    EXPECT_EQ(view.bytes()[0], 1);
    EXPECT_EQ(view.bytes()[1], 0);
    EXPECT_EQ(view.counter(), 1u);
    second.LogPrintf("more");
    EXPECT_EQ(view.record(1), "03:04:05:006 more");
}

TEST(LogChannels, NamesAndTheProcessWideWriters)
{
    EXPECT_STREQ(LogChannelName(LogChannel::FWLOG), L"Global\\ZELVO_RQD300_FWLOG");
    EXPECT_STREQ(LogChannelName(LogChannel::DORV_SERVICE_LOG), L"Global\\ZELVO_RQD300_DORV_SERVICE_LOG");
    EXPECT_STREQ(LogChannelName(LogChannel::UD_DEVICE_LOG), L"Global\\ZELVO_RQD300_UD_DEVICE_LOG");

    // Before the channels are opened, lines go nowhere.
    Log(LogChannel::PRJCONTROL_LOG).LogPrintf("nowhere");
    {
        CLogChannelSet channels;
        ChannelView view(LogChannelName(LogChannel::PRJCONTROL_LOG));
        ASSERT_NE(view.bytes(), nullptr);
        view.bytes()[0] = 1;
        const uint32_t before = view.counter();
        Log(LogChannel::PRJCONTROL_LOG).LogPrintf("%s %s", "CVEXAUTL_ENSVA::X()", "line");
        EXPECT_EQ(view.counter(), before + 1);
        // Clearing byte 0 switches the shared global channel back off, as a fresh channel is.
        view.bytes()[0] = 0;
    }
    EXPECT_EQ(SetLogChannel(LogChannel::PRJCONTROL_LOG, nullptr), nullptr);
}

} // namespace
