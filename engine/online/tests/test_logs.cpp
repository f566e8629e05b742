// The communication and engine logs byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <string>

#include "OnlineFixture.h"
#include "online/LogFormat.h"
#include "online/Logs.h"
#include "online/ModulePath.h"

namespace {

using namespace pb;
using namespace pb::online;

// Gives an address as the dump prints it: the low 32 bits of p + plus in eight upper-case hex
// digits. The mask drops the upper half of a 64-bit pointer, so the text keeps its width.
std::string Addr(const void* p, size_t plus = 0) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>((reinterpret_cast<uintptr_t>(p) + plus) & 0xFFFFFFFFu));
  return buf;
}

// Friday 11 December 2026, 14:40:00.517 UTC. The header shows whole seconds only; the 517 ms
// appear in the entry time stamp.
const auto kWall = std::chrono::system_clock::from_time_t(1797000000) + std::chrono::milliseconds(517);

TEST(LogHeader, IsExactly256BytesForEveryVersionText) {
  // The expected texts hold UTC hours. Without this and tzset() they would depend on the time zone
  // of the machine.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string comm = BuildLogHeader(LogKind::Comm, "3.1.0", "1.2.3.4 Dec 12 2026", kWall);
  const std::string expectedStart =
      "Application Version: 3.1.0\r\nDLL Version: 1.2.3.4 Dec 12 2026\r\n\r\n"
      "QVM Communication Log Start. at Fri Dec 11 14:40:00 2026\r\n\r\n";
  // An ASSERT, because substr() below throws if the header is shorter than the offset.
  ASSERT_EQ(comm.size(), 256u);
  EXPECT_EQ(comm.substr(0, expectedStart.size()), expectedStart);
  // The start text takes 124 characters, so 130 blanks fill the header up to the closing CR LF at
  // 254.
  EXPECT_EQ(comm.substr(expectedStart.size(), 254 - expectedStart.size()),
            std::string(254 - expectedStart.size(), ' '));
  EXPECT_EQ(comm.substr(254), "\r\n");

  const std::string dll = BuildLogHeader(LogKind::Dll, "3.1.0", "1.2.3.4 Dec 12 2026", kWall);
  ASSERT_EQ(dll.size(), 256u);
  // The two version lines take 28 + 36 = 64 characters, including their line ends and the blank
  // line.
  EXPECT_EQ(dll.find("DLL Log Start. at Fri Dec 11 14:40:00 2026\r\n\r\n"), 64u);
  // Unlike the communication log's header, this one is padded to its last byte and has no closing
  // line end.
  EXPECT_EQ(dll.back(), ' ');

  // Versions too long for the header are shortened; the header keeps its size.
  for (size_t n : {size_t{100}, size_t{200}, size_t{255}, size_t{5000}}) {
    const std::string longGui(n, 'g');
    const std::string c = BuildLogHeader(LogKind::Comm, longGui, "1.2.3.4", kWall);
    // Both version texts are too long here, and the start line with its date must still survive.
    const std::string d = BuildLogHeader(LogKind::Dll, longGui, std::string(n, 'd'), kWall);
    EXPECT_EQ(c.size(), 256u) << n;
    EXPECT_EQ(d.size(), 256u) << n;
    EXPECT_EQ(c.substr(254), "\r\n");
    EXPECT_NE(c.find("Log Start. at Fri Dec 11"), std::string::npos) << n;
    EXPECT_NE(d.find("Log Start. at Fri Dec 11"), std::string::npos) << n;
  }
}

TEST(LogFormat, TimeStampHasMillisecondsAndATwoDigitYear) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(FormatTimeStamp(kWall), "12/11/26 14:40:00,517");
}

TEST(HexDump, LinesColumnsAndCharacters) {
  std::array<uint8_t, 256> data{};
  const char* text = "Hi\x01Z~";
  // The escape ends after 01, since Z is no hex digit, so the text is five bytes: 48 69 01 5A 7E.
  std::copy_n(text, 5, data.begin());
  // Five bytes: the columns of the eleven missing bytes are blanks.
  EXPECT_EQ(HexDump(data, 5, 0x1000), "00001000 : 48 69 01 5A 7E " + std::string(33, ' ') + ": Hi.Z~\n");
  // No bytes give no line at all, not even an address.
  EXPECT_EQ(HexDump(data, 0, 0x1000), "");

  // Each byte now equals its offset, so a line's first value shows which data it holds: the sixth
  // line, at 0x2000 + 5 * 16 = 0x2050, starts with 50.
  std::iota(data.begin(), data.end(), 0);
  // 96 bytes: six full lines, addresses 16 apart.
  const std::string six = HexDump(data, 96, 0x2000);
  EXPECT_EQ(std::count(six.begin(), six.end(), '\n'), 6);
  EXPECT_NE(six.find("00002050 : 50 51 52"), std::string::npos);
  EXPECT_EQ(six.find("<more>"), std::string::npos);
  // 256 bytes and more: the first 64 bytes and "<more>...".
  for (uint16_t size : {uint16_t{256}, uint16_t{300}}) {
    const std::string cut = HexDump(data, size, 0x2000);
    // Four lines of 16 bytes plus the "<more>..." line.
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 5) << size;
    EXPECT_EQ(cut.substr(cut.size() - 10), "<more>...\n");
    EXPECT_NE(cut.find("00002030 : 30 31"), std::string::npos);
  }
  // 255 bytes are dumped whole.
  const std::string whole = HexDump(data, 255, 0);
  // 255 = 15 * 16 + 15, so the sixteenth line lacks one byte.
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 16);
}

class LogFileTest : public fake::OnlineTest {};

TEST_F(LogFileTest, MailEntryFollowsTheHeaderByteForByte) {
  MailboxMessage mail = MakeRequest(kFamilyFieldbus, kCmdGetSlaveConfig);
  // Only the first and last words are set, which shows that the entry lists them in index order.
  mail.aiExtended[0] = 0x0300;
  mail.aiExtended[7] = 0xBEEF;
  mail.SetData(std::vector<uint8_t>{0x41, 0x00, 0x7F});
  OpenCommLog(engine());
  // The log writes each \n as \r\n, so a text that already ends in \r\n comes out as \r\r\n. The
  // dump shows the address of the caller's own buffer, which is why the expected text takes it
  // from mail.
  LogMail(engine(), mail, "%02d: %s\r\n", 36, "FB_APPL_GET_SLAVE_CONFIG");

  const std::string log = CommLog();
  ASSERT_GE(log.size(), 256u);
  EXPECT_EQ(log.substr(0, 256), BuildLogHeader(LogKind::Comm, "3.1.0", "1.2.3.4 Dec 12 2026", clock->WallNow()));
  const std::string expected =
      "12/11/26 14:40:00,000 : 36: FB_APPL_GET_SLAVE_CONFIG\r\r\n"
      "iId       = 0x0001\r\n"
      "iInfo     = 0x4002\r\n"
      "iCommand  = 0x0005\r\n"
      "iDataSize = 0x0003\r\n"
      "aiExtended[0..7] = 0x0300,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0xBEEF\r\n" +
      Addr(mail.abyData.data()) + " : 41 00 7F " + std::string(39, ' ') + ": A..\r\n";
  EXPECT_EQ(log.substr(256), expected);
  // A mail entry sets this flag; the plain line further down leaves it at 0.
  EXPECT_EQ(engine().error.Snapshot().commLogWritten, 1);

  // A plain line neither sets the flag nor needs a mail.
  engine().error.SetCommLogWritten(0);
  WriteCommLogLine(engine(), "QVS_DestroyPath(lxmyPath %d)\n", 0);
  EXPECT_EQ(CommLog().substr(256 + expected.size()), "12/11/26 14:40:00,000 : QVS_DestroyPath(lxmyPath 0)\r\n");
  EXPECT_EQ(engine().error.Snapshot().commLogWritten, 0);
}

TEST_F(LogFileTest, WrapsBackToTheEntryAreaAndKeepsTheHeader) {
  MailboxMessage mail = MakeRequest(kFamilyFieldbus, kCmdSlaveRecordDownload);
  // At 256 bytes the dump is cut to 64 bytes and "<more>...", which keeps each entry short.
  std::vector<uint8_t> data(256, 0x33);
  mail.SetData(data);
  OpenCommLog(engine());
  const std::string header = CommLog().substr(0, 256);
  size_t entries = 0;
  size_t size = 0;
  // Write until the file has reached 1 MiB, then one more entry.
  while ((size = std::filesystem::file_size(folder / "QVM_IO.log")) < 0x100000) {
    LogMail(engine(), mail, "21: FB_APPL_SLAVE_RECORD_DOWNLOAD \n");
    ++entries;
  }
  // The size is tested before each write, so the loop ends with size at or just past the limit.
  // This entry is the first to go back to offset 256.
  LogMail(engine(), mail, "99: AFTER WRAP\n");
  const std::string log = CommLog();
  // Old entries are overwritten in place and the file is not truncated, so older text still
  // follows the newest entry after a wrap.
  EXPECT_EQ(log.size(), size);  // the file keeps its length
  EXPECT_EQ(log.substr(0, 256), header);
  // The time stamp has 21 characters and " : " three, so the entry's text starts 24 after the
  // header.
  EXPECT_EQ(log.substr(256 + 24, 15), "99: AFTER WRAP\r");
  EXPECT_GT(entries, 1000u);
}

TEST_F(LogFileTest, EngineLogStartsOnceAndWrapsLikewise) {
  // No open call comes first: the first line creates the file with its header, and the second is
  // appended without another one.
  WriteDllLogLine(engine(), "PBCORE_LoadXML : %s\n", "plant.xml");
  WriteDllLogLine(engine(), "BusNo = %d\n", 3);
  const std::string log = fake::ReadFile((folder / "QVM_DLL.log").string());
  EXPECT_EQ(log.substr(0, 256), BuildLogHeader(LogKind::Dll, "3.1.0", "1.2.3.4 Dec 12 2026", clock->WallNow()));
  EXPECT_EQ(log.substr(256),
            "12/11/26 14:40:00,000 : PBCORE_LoadXML : plant.xml\r\n12/11/26 14:40:00,000 : BusNo = 3\r\n");
}

TEST_F(LogFileTest, BusTimeEntryHasAnEmptyTextAndNoLineEnd) {
  pb::online::InstallCommLogWriter(engine());
  // Stops the test here if no writer was installed, before the call through it below.
  ASSERT_NE(engine().project.commLogLineWriter, nullptr);
  OpenCommLog(engine());
  // An empty text writes just the time stamp and " : ". The line end comes from the caller's text,
  // so none is added.
  engine().project.commLogLineWriter(engine(), "");
  WriteCommLogLine(engine(), "QVS_SelectPath(lxmyPath %d)\n", 7);
  // The next entry continues the line.
  EXPECT_EQ(CommLog().substr(256), "12/11/26 14:40:00,000 : 12/11/26 14:40:00,000 : QVS_SelectPath(lxmyPath 7)\r\n");
}

TEST_F(LogFileTest, AnUnwritableFolderIsSkippedSilently) {
  // Two folder levels are absent, so the log file cannot be created there.
  engine().frame.workingFolder = (folder / "missing" / "deeper").string();
  MailboxMessage mail = MakeRequest(kFamilyFieldbus, kCmdGetLiveList);
  LogMail(engine(), mail, "30: FB_APPL_GET_LIVE_LIST\n");
  WriteCommLogLine(engine(), "line\n");
  // The flag stays 0 because it stands for an entry really written, not for a call to LogMail.
  EXPECT_EQ(engine().error.Snapshot().commLogWritten, 0);
  // Logging does not create the working folder or its parents.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
