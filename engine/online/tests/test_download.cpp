// The configuration download end to end against the scripted module, the
// checksum mode and the download database file.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "OnlineFixture.h"
#include "core/Crc32.h"
#include "model/DatabaseFile.h"
#include "online/Download.h"
#include "online/ModulePath.h"
#include "pbcore.h"

namespace {

using namespace pb;
using namespace pb::online;
using fake::Injection;

class DownloadTest : public fake::OnlineTest {
 protected:
  // Runs a download to its end the way the program polls it; the steps seen.
  int32_t RunToEnd(std::vector<int32_t>* seen = nullptr) {
    const int32_t steps = StartDownload(engine(), 1);
    if (steps < 0) return steps;
    int32_t remaining = steps;
    int32_t result = 0;
    for (int i = 0; i < 100000; ++i) {
      result = GetDownloadProgress(engine(), remaining);
      if (seen && (seen->empty() || seen->back() != remaining)) seen->push_back(remaining);
      if (!engine().online.downloadRunning && (remaining == 0 || result < 0)) break;
    }
    JoinDownloadThread(engine());
    return result;
  }
};

TEST_F(DownloadTest, WholeDownloadStoresTheDatabaseTheFileDescribes) {
  AddSlaves();
  module.operationMode = 0xC0;  // running: the download stops it first
  std::vector<int32_t> seen;
  EXPECT_EQ(StartDownload(engine(), 1), 5);
  JoinDownloadThread(engine());
  int32_t remaining = -1;
  EXPECT_EQ(GetDownloadProgress(engine(), remaining), 0);
  EXPECT_EQ(remaining, 0);

  // Order of the mails.
  const std::vector<uint16_t> expected = {kCmdReadControl,           kCmdReadFbOut,           kCmdSetOperationMode,
                                          kCmdStartDatabaseDownload, kCmdDeleteDatabase,      kCmdMasterRecordDownload,
                                          kCmdSlaveRecordDownload,   kCmdSlaveRecordDownload, kCmdSlaveRecordDownload,
                                          kCmdEndDatabaseDownload};
  EXPECT_EQ(module.SentCommands(), expected);
  EXPECT_EQ(module.operationMode, 0x40);
  EXPECT_TRUE(module.databaseDeleted);
  // Slaves go by station address, and the checksum covers exactly what was sent.
  EXPECT_EQ(module.slaveOrder, (std::vector<uint8_t>{3, 5, 17}));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", module.RecomputedChecksum());
  EXPECT_EQ(module.endChecksumText, std::string(hex, 8));
  // The slave array keeps its order: the positions the cursor holds still name
  // their slaves.
  EXPECT_EQ(master().Slaves[0].Address, 17u);
  // The path is closed after success.
  EXPECT_EQ(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(module.openPaths(), 0);

  // The database file of the same project holds the same records and checksum.
  const std::string project = (folder / "plant.xml").string();
  ASSERT_EQ(WriteDatabaseFile(engine(), 0, project), 1);
  const std::string ddb = fake::ReadFile(project + "_Bus 1.ddb");
  ASSERT_EQ(ddb.size(), 9u + 288u * 4u);
  EXPECT_EQ(ddb.substr(0, 9), std::string(hex, 8) + "\n");
  EXPECT_EQ(MailboxMessage::FromWire(*reinterpret_cast<const QvsMailbox*>(ddb.data() + 9)).Data().size(), 96u);
  EXPECT_TRUE(std::equal(module.masterRecord.begin(), module.masterRecord.end(),
                         reinterpret_cast<const uint8_t*>(ddb.data() + 9 + 32)));
  size_t at = 9 + 288;
  for (uint8_t address : module.slaveOrder) {
    const auto frame = MailboxMessage::FromWire(*reinterpret_cast<const QvsMailbox*>(ddb.data() + at));
    EXPECT_EQ(frame.aiExtended[0] >> 8, address);
    const auto& record = module.slaveRecords[address];
    EXPECT_EQ(std::vector<uint8_t>(frame.Data().begin(), frame.Data().end()), record);
    at += 288;
  }
  EXPECT_FALSE(std::filesystem::exists(project + "_Bus 1.ddb.tmp"));
}

TEST_F(DownloadTest, ProgressCountsDownSlavesPlusTwo) {
  AddSlaves();
  // Hold the download thread at each record until the test has looked.
  std::mutex m;
  std::condition_variable cv;
  int arrived = 0;
  int tickets = 0;
  module.beforeRequest = [&](const MailboxMessage& request) {
    if (request.iCommand != kCmdMasterRecordDownload && request.iCommand != kCmdSlaveRecordDownload) return;
    std::unique_lock lock(m);
    ++arrived;
    cv.notify_all();
    cv.wait(lock, [&] { return tickets > 0; });
    --tickets;
  };
  ASSERT_EQ(StartDownload(engine(), 1), 5);
  std::vector<int32_t> seen;
  for (int record = 0; record < 4; ++record) {  // master record, then three slaves
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return arrived > record; });
    int32_t remaining = -1;
    EXPECT_EQ(GetDownloadProgress(engine(), remaining), 0);
    seen.push_back(remaining);
    ++tickets;
    cv.notify_all();
  }
  JoinDownloadThread(engine());
  int32_t remaining = -1;
  EXPECT_EQ(GetDownloadProgress(engine(), remaining), 0);
  seen.push_back(remaining);
  // One step for the start sequence, one per slave, the rest at the end.
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 4, 3, 2, 0}));
}

TEST_F(DownloadTest, MasterWithoutSlavesSendsTheMasterRecordAlone) {
  const MasterParameterBlock held = master().Block;
  EXPECT_EQ(StartDownload(engine(), 1), 2);
  JoinDownloadThread(engine());
  EXPECT_EQ(engine().online.downloadResult, 0);
  const std::vector<uint16_t> expected = {kCmdReadControl,           kCmdReadFbOut,
                                          kCmdStartDatabaseDownload, kCmdDeleteDatabase,
                                          kCmdMasterRecordDownload,  kCmdEndDatabaseDownload};
  EXPECT_EQ(module.SentCommands(), expected);  // no STOP: the master was stopped
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", pb::Crc32(module.masterRecord));
  EXPECT_EQ(module.endChecksumText, std::string(hex, 8));
  // The master record, by hand: a single master at station 1, 1.5 Mbit/s,
  // without slaves, its bus parameters refreshed from the profile's row.
  const std::vector<uint8_t> golden = {
      0x00, 0x60, 0x01, 0x06,              // length, station, baud-rate code
      0x01, 0x2C, 0x00, 0x0B, 0x00, 0x96,  // Tsl 300, MinTSDR 11, MaxTSDR 150
      0x00, 0x01,                          // TQui, TSet
      0x00, 0x00, 0x30, 0x7B,              // TTR 12411 = 473 + 2 x 5969
      0x0A, 0x02, 0x01, 0x00,              // G, HSA 2, retry limit 1, flags
      0x00, 0x01, 0x00, 0x64, 0x00, 0x09,  // min slave interval, poll time-out, data control time 9
      0x20, 0x01, 0x00, 0x00, 0x00, 0x00,  // reserved
      0x00, 0x40,                          // master user data length
      'M', 'a', 's', 't', 'e', 'r', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0x00, 0x25, 0x00, 0x96, 0x00, 0x00,  // TID1 37, TID2 150,
                                           // reserved
      0x00, 0x00, 0x00, 0x00,              // Delta_TTR
      0x00, 0x00, 0x00, 0x00,              // reserved
      0x00, 0x00, 0x00, 0x00,              // repeaters, sync and freeze groups
      0x18, 0xF0, 0x00, 0x00,              // ident number, addressing mode and format
      0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(golden.size(), 96u);
  EXPECT_EQ(module.masterRecord, golden);
  // What the download computed (the data control time among it) is the record's: the master keeps its block.
  EXPECT_TRUE(master().Block == held);
}

TEST_F(DownloadTest, EmptyMasterNameIsRefused) {
  master().Name.clear();
  EXPECT_EQ(StartDownload(engine(), 1), 2);
  JoinDownloadThread(engine());
  int32_t remaining = 0;
  EXPECT_EQ(GetDownloadProgress(engine(), remaining), -1);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText, "no Master");
  EXPECT_EQ(ComputeConfigChecksum(engine(), 0).result, -1);
}

struct Refusal {
  const char* name;
  Injection injection;
  uint8_t operationMode;
  int32_t extErrorCode;
  int32_t linkStatus;
  const char* logText;
};

class DownloadRefusalTest : public DownloadTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DownloadRefusalTest, EndsWithMinus8AndTheDetails) {
  const Refusal& r = GetParam();
  AddSlaves();
  module.operationMode = r.operationMode;
  module.Inject(r.injection);
  EXPECT_EQ(RunToEnd(), PBCORE_ERR_COMMUNICATION);
  const auto e = engine().error.Snapshot();
  EXPECT_EQ(e.extErrorCode, r.extErrorCode);
  EXPECT_EQ(e.lastLinkStatus, r.linkStatus);
  EXPECT_NE(CommLog().find(r.logText), std::string::npos) << r.logText;
  EXPECT_GT(engine().online.remainingSteps, 0);
  // The path stays open after a failure until the program ends it.
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(EndInit(engine()), 1);
  EXPECT_EQ(module.openPaths(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DownloadRefusalTest,
    ::testing::Values(Refusal{"DatabaseDownloadRefused",
                              {0x4002, kCmdStartDatabaseDownload, 1, Injection::Fault, 0, 0x8F02, 0x0002},
                              0x40,
                              2,
                              0,
                              "46: QVS Response Fault (eStatus: 0x0000)"},
                      Refusal{"StopRefused",
                              {0x4002, kCmdSetOperationMode, 1, Injection::Fault, 0, 0x8F02, 0x0004},
                              0xC0,
                              2,
                              0,
                              "46: QVS Response Fault"},
                      Refusal{"OtherStartFault",
                              {0x4002, kCmdStartDatabaseDownload, 1, Injection::Fault, 0, 0x8F02, 0x0004},
                              0x40,
                              0,
                              0,
                              "46: QVS Response Fault"},
                      Refusal{"DeleteFault",
                              {0x4002, kCmdDeleteDatabase, 1, Injection::Fault, 0, 0x8002, 0x0001},
                              0x40,
                              0,
                              0,
                              "18: FB_APPL_DELETE_DATABASE"},
                      Refusal{"SlaveFrameTimeOut",
                              {0x4002, kCmdSlaveRecordDownload, 1, Injection::ReceiveStatus, 0x1001},
                              0x40,
                              0,
                              0x1001,
                              "44: ReceiveMailbox Error (eStatus: 0x1001)"},
                      Refusal{"MasterRecordNotSent",
                              {0x4002, kCmdMasterRecordDownload, 1, Injection::SendStatus, 0x0007},
                              0x40,
                              0,
                              7,
                              "45: SendMailbox Error (eStatus: 0x0007)"},
                      Refusal{"EndRefused",
                              {0x4002, kCmdEndDatabaseDownload, 1, Injection::Fault, 0, 0x8F02, 0x0003},
                              0x40,
                              0,
                              0,
                              "22: FB_APPL_END_DATABASE_DOWNLOAD"},
                      Refusal{"ModeReadFault",
                              {0x4003, kCmdReadFbOut, 1, Injection::Fault, 0, 0x8003, 0x0011},
                              0x40,
                              0,
                              0,
                              "14: GET SLAVE DIAG AREA\r\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, BusyModuleTakesTheStopAndTheDownloadGoesOn) {
  AddSlaves();
  module.operationMode = 0x80;  // CLEAR
  module.Inject({0x4002, kCmdSetOperationMode, 1, Injection::Fault, 0, 0x8F02, 0x00FF});
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_NE(CommLog().find("16: QVS Response Fault :\r\n"), std::string::npos);
  EXPECT_EQ(module.slaveOrder.size(), 3u);
}

TEST_F(DownloadTest, ASecondDownloadWhileOneRunsIsRefused) {
  AddSlaves();
  engine().online.downloadRunning = true;  // as while a thread works
  EXPECT_EQ(StartDownload(engine(), 1), PBCORE_ERR_GENERAL);
  EXPECT_EQ(RefuseWhileBusy(engine()), PBCORE_ERR_GENERAL);
  engine().online.downloadRunning = false;
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(RunToEnd(), 0);  // a finished thread is joined before the next
  EXPECT_EQ(StartDownload(engine(), 17), PBCORE_ERR_MASTER_NUMBER);
}

TEST_F(DownloadTest, OpeningFailureIsReturnedAsItIs) {
  master().lPathId = 0;
  module.userSelectStatus = 2;
  EXPECT_EQ(StartDownload(engine(), 1), PBCORE_ERR_COMMUNICATION);
  EXPECT_FALSE(engine().online.downloadThread.joinable());
}

TEST_F(DownloadTest, ChecksumIsStableAndFollowsEveryByte) {
  AddSlaves();
  const auto first = ComputeConfigChecksum(engine(), 0);
  ASSERT_EQ(first.result, 1);
  EXPECT_EQ(ComputeConfigChecksum(engine(), 0).checksum, first.checksum);
  EXPECT_EQ(static_cast<uint32_t>(DownloadThread(engine(), DownloadMode::Checksum)), first.checksum);

  // Station 5, the slave with parameter bytes (the array keeps the order the
  // slaves were added in).
  master().Slaves[2].Modules[0].m_FinalUserPrmData[0] ^= 1;
  const auto changedPrm = ComputeConfigChecksum(engine(), 0);
  EXPECT_NE(changedPrm.checksum, first.checksum);
  master().Slaves[2].Modules[0].m_FinalUserPrmData[0] ^= 1;
  EXPECT_EQ(ComputeConfigChecksum(engine(), 0).checksum, first.checksum);

  master().Slaves[2].Address = 40;  // a station address alone changes it too
  EXPECT_NE(ComputeConfigChecksum(engine(), 0).checksum, first.checksum);
  // The cursor stays where it was.
  engine().project.CurrentMaster = 3;
  ComputeConfigChecksum(engine(), 0);
  EXPECT_EQ(engine().project.CurrentMaster, 3);
}

TEST_F(DownloadTest, TheRecordTakesTheStoredValuesAndTheMasterKeepsItsBlock) {
  AddSlaves();
  // A stored minimum slave interval above every slave's stays in the record.
  master().Block.MinSlaveInterval = 50;
  master().Block.PollTimeout = 77;
  const MasterParameterBlock held = master().Block;
  const auto first = ComputeConfigChecksum(engine(), 0);
  EXPECT_TRUE(master().Block == held);
  DownloadDatabase database;
  ASSERT_EQ(BuildDownloadDatabase(engine(), database), 1);
  EXPECT_TRUE(master().Block == held);
  EXPECT_EQ(database.checksum, first.checksum);
  EXPECT_EQ(pb::GetBe16(&database.masterRecord[20]), 50);
  EXPECT_EQ(pb::GetBe16(&database.masterRecord[22]), 77);
}

TEST_F(DownloadTest, MissingGsdFileIsReportedNotGuessed) {
  AddSlaves();
  master().Slaves[0].GSDFileName = "gone.gsd";
  const auto r = ComputeConfigChecksum(engine(), 0);
  EXPECT_EQ(r.result, -1);
  // No checksum the project file holds stands for records that never
  // waited: they changed since, the file missing.
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "the configuration checksum cannot be told without the GSD files: station 17: GSD file gone.gsd is not "
            "installed: install it. The project was changed while a GSD file it names was missing: once every file "
            "is installed, the module needs a download of the change");
}

// Every missing file is named, the stations of one file together; a list
// past what a reader takes in is counted rather than spelled out, so that the
// reason stays short of what the program shows of it.
TEST_F(DownloadTest, EveryMissingFileIsNamedAndALongListIsCounted) {
  AddSlaves();
  for (SlaveRecord& slave : master().Slaves) slave.GSDFileName = "gone.gsd";
  ComputeConfigChecksum(engine(), 0);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText.rfind(
                "the configuration checksum cannot be told without the GSD files: stations 3, 5, 17: GSD file gone.gsd "
                "is not installed: install it. ",
                0),
            0u)
      << engine().error.Snapshot().lastErrorText;

  master().Slaves.clear();
  for (uint8_t address = 2; address < 102; ++address) {
    master().Slaves.push_back(fake::Slave(address, {fake::Module({0x13}, 0, 0)}));
    master().Slaves.back().GSDFileName = "gone" + std::to_string(address) + ".gsd";
  }
  ComputeConfigChecksum(engine(), 0);
  const std::string why = engine().error.Snapshot().lastErrorText;
  EXPECT_LT(why.size(), 2000u) << why;
  EXPECT_NE(why.find("station 2: GSD file gone2.gsd is not installed: install it; station 3: "), std::string::npos)
      << why;
  EXPECT_NE(why.find(" more GSD files of stations are not installed: install them"), std::string::npos) << why;
  EXPECT_NE(why.find("The project was changed while"), std::string::npos) << why;
}

TEST_F(DownloadTest, DatabaseFileNameIsStrippedAndFailuresReported) {
  EXPECT_EQ(SafeBusTitle("../../etc/passwd"), "etcpasswd");
  EXPECT_EQ(SafeBusTitle("Hall 1\\Line\x01\x7F 2"), "Hall 1Line 2");
  EXPECT_EQ(SafeBusTitle("a..b"), "ab");
  EXPECT_EQ(DatabaseFileName("/p/plant.xml", "Bus/1"), "/p/plant.xml_Bus1.ddb");

  master().PB_Name = "../escape";
  const std::string project = (folder / "plant.xml").string();
  ASSERT_EQ(WriteDatabaseFile(engine(), 0, project), 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "plant.xml_escape.ddb"));
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.ddb"));

  EXPECT_EQ(WriteDatabaseFile(engine(), 0, (folder / "no" / "such" / "plant.xml").string()), -1);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText, "Unable to write file");
}

TEST_F(DownloadTest, GoldenDatabaseFile) {
  // One slave with one module, every value fixed: the whole file by hand.
  master().Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
  const std::string project = (folder / "p").string();
  ASSERT_EQ(WriteDatabaseFile(engine(), 0, project), 1);
  const std::string ddb = fake::ReadFile(project + "_Bus 1.ddb");
  ASSERT_EQ(ddb.size(), 9u + 2u * 288u);

  const std::vector<uint8_t> slaveRecord = {
      0x00, 0x2F, 0xA0, 0x00, 0x20, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x02, 0, 0, 0, 0,  // header
      0x00, 0x0C, 0x38, 0x02, 0x01, 0x0B, 0x12, 0x34, 0x00, 0x80, 0x00, 0x03,              // parameters
      0x00, 0x03, 0x30, 0x00,                                                              // cfg + pad
      0x00, 0x08, 0x01, 0x01, 0x00, 0x05, 0x00, 0x04,                                      // addresses
      0x00, 0x06, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02};
  std::array<uint8_t, 96> masterRecord{};
  std::copy_n(ddb.data() + 9 + 32, 96, masterRecord.begin());
  uint32_t c = ~fake::BitwiseCrcRegister(0xFFFFFFFFu, masterRecord.data(), 96);
  const uint8_t three = 3;
  c = ~fake::BitwiseCrcRegister(c, slaveRecord.data(), slaveRecord.size());
  c = ~fake::BitwiseCrcRegister(c, &three, 1);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X\n", c);
  EXPECT_EQ(ddb.substr(0, 9), hex);

  // The master record mail, then the slave's single frame.
  const std::string masterHeader("\x01\x00\x02\x40\x12\x00\x60\x00\x01\x00\x01\x00", 12);
  EXPECT_EQ(ddb.substr(9, 12), masterHeader);
  const std::string frameHeader = std::string("\x01\x00\x02\x40\x14\x00", 6) + static_cast<char>(slaveRecord.size()) +
                                  std::string("\x00\x01\x00\x01\x00\x00\x00\x00\x00\x01\x03\x00\x01", 13);
  EXPECT_EQ(ddb.substr(9 + 288, 20), frameHeader);
  EXPECT_EQ(ddb.substr(9 + 288 + 32, slaveRecord.size()), std::string(slaveRecord.begin(), slaveRecord.end()));
  EXPECT_EQ(ddb.substr(9 + 288 + 32 + slaveRecord.size()), std::string(256 - slaveRecord.size(), '\0'));
}

}  // namespace
