// Module start-up and initialisation, and the small online requests.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "OnlineFixture.h"
#include "core/Crc32.h"
#include "core/Mailbox.h"
#include "online/Download.h"
#include "online/ModulePath.h"
#include "online/Startup.h"
#include "pbcore.h"

namespace {

using namespace pb;
using namespace pb::online;
using fake::Injection;

class StartupTest : public fake::OnlineTest {
 protected:
  void Open() {
    ASSERT_EQ(GetPathSelection(engine(), 1, "3.1.0"), 0);
    module.ClearSent();
  }
  std::vector<uint16_t> InfosAndCommands() {
    std::vector<uint16_t> out;
    for (const auto& m : module.Sent()) {
      out.push_back(m.iInfo);
      out.push_back(m.iCommand);
    }
    return out;
  }
};

TEST_F(StartupTest, StartupSequenceBytes) {
  Open();
  EXPECT_EQ(RunModuleStartup(engine(), 1, true), 0);
  EXPECT_EQ(InfosAndCommands(), (std::vector<uint16_t>{0x4001, 1, 0x4002, 1, 0x4001, 2, 0x4001, 3}));
  ASSERT_EQ(module.startupData.size(), 4u);
  EXPECT_TRUE(module.startupData[0].empty());
  EXPECT_EQ(module.startupData[1], (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x23, 0x00, 0xC0}));
  EXPECT_EQ(module.startupData[2], (std::vector<uint8_t>{8, 0, 6, 0, 8, 0, 8, 0, 6, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(module.startupData[3].empty());
  // Monitor mode's start-up of a module without dual-port memory type.
  EXPECT_EQ(FbInitData(1, false), (std::vector<uint8_t>{0, 1, 0, 0x03, 0, 0xC0}));
  EXPECT_EQ(FbInitData(0, true), (std::vector<uint8_t>{0, 0, 0, 0x23, 0, 0xC0}));
  EXPECT_EQ(FerrixInitData(0), (std::vector<uint8_t>{8, 0, 2, 0, 8, 0, 8, 0, 2, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
  const std::string log = CommLog();
  for (const char* title : {"40: QVS_MB_COMMAND_START_INIT \r\n", "41: FB_INIT \r\n",
                            "42: QVS_MB_COMMAND_FERRIX_INIT \r\n", "43: QVS_MB_COMMAND_END_INIT \r\n"})
    EXPECT_NE(log.find(title), std::string::npos) << title;
}

TEST_F(StartupTest, StartupStopsAtTheFirstRefusal) {
  Open();
  module.Inject({0x4002, kCmdFbInit, 1, Injection::Fault, 0, 0x8F02, 0x0004});
  EXPECT_EQ(RunModuleStartup(engine(), 0, true), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(module.Sent().size(), 2u);
}

TEST_F(StartupTest, ChecksumModeSendsNothing) {
  master().Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
  const MasterParameterBlock held = master().Block;
  const int32_t c = InitMaster(engine(), 0, 1, -1);
  EXPECT_TRUE(module.Sent().empty());
  // The project stays as it was: the record is InitMaster's alone.
  EXPECT_TRUE(master().Block == held);
  // The CRC of the master record alone, as a download would send it.
  DownloadDatabase database;
  ASSERT_EQ(BuildDownloadDatabase(engine(), database), 1);
  EXPECT_EQ(static_cast<uint32_t>(c), pb::Crc32(database.masterRecord));
  // The minimum slave interval starts from 1, raised by the slaves' GSD files.
  EXPECT_EQ(pb::GetBe16(&database.masterRecord[20]), 6);
}

// The program's events, handled while the module is waited for, take until
// the module has given its busy answers: this thread's pauses move the
// module's time, and running ahead of the waiting thread (a loaded machine
// may not schedule it) they would reach the wait's limit first.
int32_t EventsUntilTheModuleIsReady(void* context) {
  const auto& module = *static_cast<const fake::FakeModule*>(context);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (module.busyDiagAnswers != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

TEST_F(StartupTest, FullInitialisationDownloadsTheMasterRecordWaitsAndStarts) {
  Open();
  module.operationMode = 0xC0;
  module.busyDiagAnswers = 3;  // busy for a while after the master download
  engine().online.messagePump = &EventsUntilTheModuleIsReady;
  engine().online.messagePumpContext = &module;
  const uint64_t before = clock->slept();
  EXPECT_EQ(InitMaster(engine(), 1, 1, -1), 1);
  engine().online.messagePump = nullptr;
  const std::vector<uint16_t> commands = module.SentCommands();
  const std::vector<uint16_t> expected = {kCmdReadFbOut,
                                          kCmdSetOperationMode,
                                          kCmdStartDatabaseDownload,
                                          kCmdDeleteDatabase,
                                          kCmdMasterRecordDownload,
                                          kCmdEndDatabaseDownload,
                                          kCmdGetMasterDiag,
                                          kCmdGetMasterDiag,
                                          kCmdGetMasterDiag,
                                          kCmdGetMasterDiag,
                                          kCmdStartInit,
                                          kCmdFbInit,
                                          kCmdFerrixInit,
                                          kCmdEndInit};
  EXPECT_EQ(commands, expected);
  EXPECT_TRUE(module.slaveOrder.empty());
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", pb::Crc32(module.masterRecord));
  EXPECT_EQ(module.endChecksumText, std::string(hex, 8));
  EXPECT_GE(clock->slept() - before, 4000u + 100u);  // settle time and the pause before the start
  EXPECT_EQ(engine().online.remainingSteps, 0);
  EXPECT_EQ(engine().online.waitResult, 1);
  // The path stays open for the program's PBCORE_EndInit.
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  const std::string log = CommLog();
  EXPECT_NE(log.find("46: FB_APPL_GET_MASTER_DIAG\r\r\n"), std::string::npos);
}

TEST_F(StartupTest, OptionOtherThanMinusOneOnlyWaitsAndStarts) {
  Open();
  EXPECT_EQ(InitMaster(engine(), 1, 2, 0), 1);
  const std::vector<uint16_t> expected = {kCmdGetMasterDiag, kCmdStartInit, kCmdFbInit, kCmdFerrixInit, kCmdEndInit};
  EXPECT_EQ(module.SentCommands(), expected);
  EXPECT_EQ(module.Sent()[0].aiExtended[0], 0x0200);
}

TEST_F(StartupTest, AModuleThatStaysBusyTimesOutWithoutTheStartup) {
  Open();
  module.busyDiagAnswers = -1;
  EXPECT_EQ(InitMaster(engine(), 1, 1, 0), PBCORE_ERR_MODULE_TIMEOUT);
  EXPECT_EQ(engine().online.waitResult, 2);
  for (uint16_t c : module.SentCommands()) EXPECT_EQ(c, kCmdGetMasterDiag);
  // 2 x (20000 + 20000) ms of the module's time passed, no real seconds.
  EXPECT_GT(clock->NowMs(), 80000u);
}

TEST_F(StartupTest, NoPathAfterTheWaitIsMinus10) {
  EXPECT_EQ(InitMaster(engine(), 1, 1, 0), PBCORE_ERR_NO_PATH);
  EXPECT_TRUE(module.Sent().empty());
}

TEST_F(StartupTest, EmptyMasterIsRefused) {
  master().Name.clear();
  EXPECT_EQ(InitMaster(engine(), 1, 1, -1), PBCORE_ERR_GENERAL);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText, "no Master");
  EXPECT_EQ(engine().online.downloadResult, -1);
}

// The program's event handler, as the program registers it.
struct Pump {
  int calls = 0;
  int quitAt = -1;
  int32_t refusedInside = 0;
  static int32_t Run(void* context) {
    auto* p = static_cast<Pump*>(context);
    ++p->calls;
    // An online call from inside the events is refused while the module is waited for.
    p->refusedInside = PBCORE_EndInit();
    return p->calls == p->quitAt ? 1 : 0;
  }
};

TEST_F(StartupTest, QuitWhileWaitingStopsTheWaitThreadAndReturns) {
  Open();
  module.busyDiagAnswers = -1;
  // Only the pump's sleeps move the time here: a waiter that runs ahead while
  // this thread is not scheduled must not reach the time limit first.
  module.msPerExchange = 0;
  Pump pump;
  pump.quitAt = 2;
  ASSERT_EQ(PBCORE_SetMessagePump(&Pump::Run, &pump), 1);
  EXPECT_EQ(PBCORE_InitMaster(1, 1, 0), PBCORE_ERR_GENERAL);
  EXPECT_EQ(pump.calls, 2);
  EXPECT_EQ(pump.refusedInside, PBCORE_ERR_GENERAL);
  EXPECT_FALSE(engine().online.initMasterWaiting);
  // The wait thread is gone: nothing more is sent.
  const size_t sent = module.Sent().size();
  clock->Advance(1000);
  EXPECT_EQ(module.Sent().size(), sent);
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(PBCORE_EndInit(), 1);
}

TEST_F(StartupTest, IsMasterInitializedAnswers) {
  Open();
  EXPECT_EQ(IsMasterInitialized(engine(), 1), 1);
  EXPECT_EQ(module.SentCommands(), (std::vector<uint16_t>{kCmdGetDatabaseInfo, kCmdGetMasterDiag}));
  module.busyDiagAnswers = 1;
  EXPECT_EQ(IsMasterInitialized(engine(), 1), 0);
  module.databaseInfoExt7 = 1;
  EXPECT_EQ(IsMasterInitialized(engine(), 1), -1);
  module.Inject({0x4002, kCmdGetDatabaseInfo, 1, Injection::ReceiveStatus, 0x1001});
  EXPECT_EQ(IsMasterInitialized(engine(), 1), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(engine().online.downloadResult, PBCORE_ERR_COMMUNICATION);
}

TEST_F(StartupTest, RestartIsSentWithoutALogEntry) {
  Open();
  const size_t logSize = CommLog().size();
  EXPECT_EQ(RestartMaster(engine()), 1);
  ASSERT_EQ(module.Sent().size(), 1u);
  EXPECT_EQ(module.Sent()[0].iInfo, 0x4005);
  EXPECT_EQ(module.Sent()[0].iCommand, 0x0001);
  EXPECT_EQ(CommLog().size(), logSize);
  module.Inject({0x4005, 1, 1, Injection::SendStatus, 0x1001});
  EXPECT_EQ(RestartMaster(engine()), PBCORE_ERR_COMMUNICATION);
}

TEST_F(StartupTest, ConfigDataAsTextWithinTheCallersRoom) {
  std::vector<char> buffer(64, 'x');
  PbcoreText text{buffer.data(), 0, 63};
  // Only a station of the master system is asked for.
  EXPECT_EQ(PBCORE_GetConfigData(3, &text), PBCORE_ERR_NO_ELEMENT);
  AddSlaves();
  EXPECT_EQ(PBCORE_GetConfigData(3, &text), PBCORE_ERR_COMMUNICATION);  // no path
  EXPECT_EQ(engine().error.Snapshot().extErrorCode, 1);

  Open();
  EXPECT_EQ(PBCORE_GetConfigData(3, &text), 1);
  EXPECT_EQ(text.length, 12);
  EXPECT_EQ(std::string(buffer.data()), "019@035@048@");
  EXPECT_EQ(module.Sent().back().aiExtended[0], 0x0300);

  // A short buffer is never overrun.
  std::vector<char> small(8, 'y');
  PbcoreText shortText{small.data(), 0, 5};
  EXPECT_EQ(PBCORE_GetConfigData(3, &shortText), 1);
  EXPECT_EQ(shortText.length, 5);
  EXPECT_EQ(std::string(small.data()), "019@0");
  EXPECT_EQ(small[6], 'y');
}

}  // namespace
