// Opening the path to the module: stored identifier, serial-number check,
// user selection, the control-area read and its failures.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "model/MasterSystems.h"
#include "online/Link.h"
#include "online/ModulePath.h"
#include "online/Startup.h"
#include "pbcore.h"

namespace {

using namespace pb;
using namespace pb::online;
using fake::Injection;

constexpr uint16_t kCtrlInfo = 0x4003;

class PathTest : public fake::OnlineTest {
 protected:
  int32_t Select(int32_t masterNo, const std::string& version = "3.1.0") {
    return GetPathSelection(engine(), masterNo, version);
  }
  int CountSent(uint16_t info, uint16_t command) {
    int n = 0;
    for (const auto& m : module.Sent()) n += (m.iInfo == info && m.iCommand == command) ? 1 : 0;
    return n;
  }
};

TEST_F(PathTest, StoredIdentifierOfTheKnownModuleOpensThePath) {
  EXPECT_EQ(Select(1), 0);
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(module.lastPathId(), 7);
  EXPECT_EQ(ControlAreaSerialNumber(engine()), 0x12345678u);
  // The control area keeps the serial number and three words in host order.
  std::lock_guard lock(engine().online.mutex);
  const auto& area = engine().online.controlArea;
  EXPECT_EQ(area[0], 1);
  EXPECT_EQ(area[6], 0x78);
  EXPECT_EQ(area[9], 0x12);
  EXPECT_EQ(area[10], 12);  // bytes 11, 12 of the answer swapped
  EXPECT_EQ(area[11], 11);
  EXPECT_EQ(area[32], 34);
}

TEST_F(PathTest, LogHoldsTheHeaderTheSelectionAndTheControlAreaExchange) {
  ASSERT_EQ(Select(1), 0);
  const std::string log = CommLog();
  EXPECT_EQ(log.substr(256, 58), "12/11/26 14:40:00,000 : QVS_SelectPath(lxmyPath 7)\r\n12/11/");
  EXPECT_NE(log.find(" : 05: EXTMEMCMD_RD_CTRL \r\niId       = 0x0001\r\niInfo     = 0x4003\r\niCommand  = 0x000B\r\n"
                     "iDataSize = 0x0000\r\naiExtended[0..7] = 0x0000,0x003E,"),
            std::string::npos);
}

TEST_F(PathTest, BadMasterNumberKeepsTheCursorButStoresTheVersion) {
  engine().project.CurrentMaster = 4;
  EXPECT_EQ(Select(0, "9.9.9"), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_EQ(Select(17, "9.9.8"), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_EQ(engine().project.CurrentMaster, 4);
  std::lock_guard lock(engine().online.mutex);
  EXPECT_EQ(engine().online.guiVersionText, "9.9.8");
}

TEST_F(PathTest, SetsTheTimeOutsFromTheBaudRate) {
  master().Block.BaudRate = 3;
  ASSERT_EQ(Select(1), 0);
  EXPECT_EQ(engine().project.mailboxTimeouts.SendTimeout, 40000);
  EXPECT_EQ(engine().project.mailboxTimeouts.ReceiveTimeout, 40000);
}

TEST_F(PathTest, ASecondSelectionWhileOpenSendsNothing) {
  ASSERT_EQ(Select(1), 0);
  module.ClearSent();
  EXPECT_EQ(Select(1), 0);
  EXPECT_TRUE(module.Sent().empty());
}

// A path serves the master system that opened it, as its record stood then:
// another master system's selection closes it and opens its own, and so does
// a record of the same slot that names another path or module now.
TEST_F(PathTest, APathServesTheMasterSystemAndTheRecordItWasOpenedFor) {
  MasterRecord& two = engine().project.Masters[1];
  two = master();
  two.Name = "Master2";
  two.lPathId = 9;
  two.SerialNumber = static_cast<int32_t>(0xCAFE0001u);
  ASSERT_EQ(Select(1), 0);
  EXPECT_EQ(OpenPathOwner(engine()).masterNo, 1);
  EXPECT_EQ(Select(2), 0);
  EXPECT_EQ(module.lastPathId(), 9);
  EXPECT_EQ(module.openPaths(), 1);
  EXPECT_EQ(module.destroyCount(), 1);
  EXPECT_EQ(ControlAreaSerialNumber(engine()), 0xCAFE0001u);
  EXPECT_EQ(OpenPathOwner(engine()).masterNo, 2);
  // The same master system again: nothing sent.
  module.ClearSent();
  EXPECT_EQ(Select(2), 0);
  EXPECT_TRUE(module.Sent().empty());

  // Slot 2 now holds a record of the module on path 7 (a load, say).
  two.lPathId = 7;
  two.SerialNumber = 0x12345678;
  EXPECT_EQ(Select(2), 0);
  EXPECT_EQ(module.lastPathId(), 7);
  EXPECT_EQ(module.destroyCount(), 2);
  EXPECT_EQ(ControlAreaSerialNumber(engine()), 0x12345678u);
  EXPECT_EQ(EndInit(engine()), 1);
  EXPECT_EQ(OpenPathOwner(engine()).masterNo, 0);
}

// Under a hosting program every master system opens the host's path; each
// takes it for itself again, checking nothing, as its own opening does.
TEST_F(PathTest, HostModeMasterSystemsEachTakeTheHostsPath) {
  engine().frame.hostWindow = 1234;
  engine().frame.hostMode = 1;
  engine().frame.setupPathId = 9;
  engine().project.Masters[1] = master();
  ASSERT_EQ(Select(1), 0);
  ASSERT_EQ(Select(2), 0);
  EXPECT_EQ(module.lastPathId(), 9);
  EXPECT_EQ(module.destroyCount(), 1);
  EXPECT_EQ(OpenPathOwner(engine()).masterNo, 2);
  EXPECT_EQ(CountSent(kCtrlInfo, kCmdReadControl), 2);
}

// The start-up sends the current master system's record: never over the
// path another master system opened.
TEST_F(PathTest, StartUpRefusesThePathOfAnotherMasterSystem) {
  engine().project.Masters[1] = master();
  engine().project.Masters[1].lPathId = 9;
  engine().project.Masters[1].SerialNumber = static_cast<int32_t>(0xCAFE0001u);
  ASSERT_EQ(Select(2), 0);
  ASSERT_TRUE(SelectMaster(engine(), 1));
  module.ClearSent();
  EXPECT_EQ(InitMaster(engine(), 1, 1, -1), PBCORE_ERR_NO_PATH);
  EXPECT_TRUE(module.Sent().empty());
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "the open path (path 9) leads to the master module of master system 2; PBCORE_GetPathSelection(1) opens "
            "master system 1's");
  // Its checksum alone needs no path.
  EXPECT_NE(InitMaster(engine(), 0, 1, -1), PBCORE_ERR_NO_PATH);
}

TEST_F(PathTest, ForeignModuleIsTriedFourTimesThenTheUserChooses) {
  module.serialById[7] = 0x0BADF00D;
  const uint64_t before = clock->slept();
  EXPECT_EQ(Select(1), 1);
  EXPECT_EQ(CountSent(kCtrlInfo, kCmdReadControl), 5);  // 4 on the stored path, 1 on the chosen one
  EXPECT_EQ(clock->slept() - before, 3 * 100u);
  EXPECT_EQ(master().lPathId, 9);
  EXPECT_EQ(master().SNRValid, 1);
  EXPECT_EQ(master().SerialNumber, static_cast<int32_t>(0xCAFE0001u));
  EXPECT_EQ(module.openPaths(), 1);
}

TEST_F(PathTest, KnownSerialNumberNotMarkedValidAsksTheUser) {
  master().SNRValid = 0;
  EXPECT_EQ(Select(1), 1);
  EXPECT_EQ(master().lPathId, 9);
  EXPECT_EQ(module.destroyCount(), 1);
}

TEST_F(PathTest, HostWindowAndAFailingStoredPathGiveMinus8WithoutADialog) {
  engine().frame.hostWindow = 1234;
  module.selectStatusById[7] = 4;
  module.userChoice = 777;  // would fail the test's expectations if asked
  EXPECT_EQ(Select(1), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(module.lastPathId(), 7);
  EXPECT_EQ(master().lPathId, 7);
  EXPECT_EQ(engine().online.openPath.load(), nullptr);
}

TEST_F(PathTest, HostModeTakesTheHostsIdentifierAndSkipsTheCheck) {
  engine().frame.hostWindow = 1234;
  engine().frame.hostMode = 1;
  engine().frame.setupPathId = 9;
  EXPECT_EQ(Select(1), 0);
  EXPECT_EQ(master().lPathId, 9);
  EXPECT_EQ(CountSent(kCtrlInfo, kCmdReadControl), 1);
}

// A selection that fails or that the user cancels reports no path, with the
// router's status (5 for a cancel) telling the two apart, and changes nothing
// of the master: a project is not changed by a dialog the user cancelled.
TEST_F(PathTest, CancelledUserSelectionReportsNoPath) {
  for (const uint32_t status : {3u, 5u}) {
    SCOPED_TRACE(status);
    master().lPathId = 0;
    master().SerialNumber = -1;
    master().SNRValid = -1;
    module.userSelectStatus = status;
    EXPECT_EQ(Select(1), PBCORE_ERR_COMMUNICATION);
    const auto e = engine().error.Snapshot();
    EXPECT_EQ(e.extErrorCode, 1);
    EXPECT_EQ(e.lastLinkStatus, static_cast<int32_t>(status));
    EXPECT_EQ(e.lastErrorText, status == 3 ? "Error code = 0x0003\n" : "Error code = 0x0005\n");
    EXPECT_EQ(master().lPathId, 0);
    EXPECT_EQ(master().SerialNumber, -1);
    EXPECT_EQ(master().SNRValid, -1);
  }
}

TEST_F(PathTest, ControlAreaSendFailureLeavesThePathOpen) {
  module.Inject({kCtrlInfo, kCmdReadControl, 3, Injection::SendStatus, 0x1001});
  EXPECT_EQ(Select(1), PBCORE_ERR_COMMUNICATION);
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(engine().error.Snapshot().lastLinkStatus, 0x1001);
  EXPECT_EQ(CountSent(kCtrlInfo, kCmdReadControl), 3);
  EXPECT_NE(CommLog().find("45: SendMailbox Error (eStatus: 0x1001)"), std::string::npos);
  // The next selection finds the path open.
  EXPECT_EQ(Select(1), 0);
}

TEST_F(PathTest, ControlAreaReceiveFailureClosesThePath) {
  module.Inject({kCtrlInfo, kCmdReadControl, 3, Injection::ReceiveStatus, 0x1001});
  EXPECT_EQ(Select(1), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(module.openPaths(), 0);
  EXPECT_NE(CommLog().find("44: ReceiveMailbox Error (eStatus: 0x1001)"), std::string::npos);
}

TEST_F(PathTest, ControlAreaFaultAnswerLeavesThePathOpen) {
  module.Inject({kCtrlInfo, kCmdReadControl, 3, Injection::Fault, 0, 0x8003, 0x0011});
  EXPECT_EQ(Select(1), PBCORE_ERR_COMMUNICATION);
  const auto e = engine().error.Snapshot();
  EXPECT_EQ(e.lastErrorText, "rMail.iInfo = 0x8003; rMail.aiExtended[7] = 0x0011");
  EXPECT_EQ(e.lastLinkStatus, 0);
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  EXPECT_NE(CommLog().find("46: QVS Response Fault (eStatus: 0x0000)"), std::string::npos);
}

TEST_F(PathTest, HardwareSelectionClosesThePathAfterTheCheck) {
  ASSERT_EQ(Select(1), 0);
  EXPECT_EQ(SelectHardware(engine(), 1), 1);
  EXPECT_EQ(module.userEntryId, 7);
  EXPECT_EQ(master().lPathId, 9);
  EXPECT_EQ(master().SNRValid, 1);
  EXPECT_EQ(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(module.openPaths(), 0);
  EXPECT_EQ(SelectHardware(engine(), 0), PBCORE_ERR_MASTER_NUMBER);

  // A fault answer on every try leaves the path open.
  module.Inject({kCtrlInfo, kCmdReadControl, 3, Injection::Fault, 0, 0x8003, 0x0011});
  EXPECT_EQ(SelectHardware(engine(), 1), PBCORE_ERR_COMMUNICATION);
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(EndInit(engine()), 1);
  EXPECT_EQ(engine().online.openPath.load(), nullptr);
  EXPECT_NE(CommLog().find("QVS_DestroyPath(lxmyPath 0)"), std::string::npos);
}

TEST_F(PathTest, CancelledHardwareSelectionKeepsTheMastersPath) {
  ASSERT_EQ(Select(1), 0);
  ASSERT_EQ(master().lPathId, 7);
  const int32_t serial = master().SerialNumber;
  module.userSelectStatus = 5;  // the user cancels the router's dialog
  EXPECT_EQ(SelectHardware(engine(), 1), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(module.userEntryId, 7);  // the dialog opened on the master's path
  EXPECT_EQ(engine().error.Snapshot().extErrorCode, 1);
  EXPECT_EQ(master().lPathId, 7);
  EXPECT_EQ(master().SerialNumber, serial);
  EXPECT_EQ(master().SNRValid, 1);
  EXPECT_EQ(engine().online.openPath.load(), nullptr);
  EXPECT_EQ(module.openPaths(), 0);

  // The master's own path still opens, without asking the user.
  module.userSelectStatus = 0;
  module.userChoice = 777;
  EXPECT_EQ(Select(1), 0);
  EXPECT_EQ(module.lastPathId(), 7);
  EXPECT_EQ(master().lPathId, 7);
}

TEST_F(PathTest, AlarmIndicationIsAcknowledgedAndTheAnswerReturned) {
  ASSERT_EQ(Select(1), 0);
  module.ClearSent();
  module.Inject({0x4002, kCmdGetSlaveConfig, 1, Injection::AlarmFirst});
  MailboxMessage request = MakeRequest(kFamilyFieldbus, kCmdGetSlaveConfig);
  MailboxMessage answer;
  ASSERT_EQ(ExchangeOrFail(engine(), request, "36: FB_APPL_GET_SLAVE_CONFIG\r\n", AnswerBy::Response, answer), 0);
  EXPECT_EQ(answer.iInfo, 0x0002);
  EXPECT_EQ(answer.iCommand, kCmdGetSlaveConfig);
  const auto sent = module.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].iId, 0x0077);
  EXPECT_EQ(sent[1].iInfo, 0x0002);
  EXPECT_EQ(sent[1].iCommand, 0x0022);
  EXPECT_EQ(sent[1].iDataSize, 0);
  std::lock_guard lock(engine().online.mutex);
  const AlarmRecord& alarm = engine().online.alarm;
  EXPECT_EQ(alarm.indicationCount, 1u);
  EXPECT_EQ(alarm.values, (std::array<int32_t, 6>{0x12, 0x34, 0x05, 0x06, 0x07, 0x08}));
  EXPECT_EQ(alarm.extended7, 9);
  EXPECT_EQ(alarm.dataSize, 2);
  const std::string log = CommLog();
  EXPECT_NE(log.find("01: FB_QVM_MSAL1_ALARM_IND\r\n"), std::string::npos);
  EXPECT_NE(log.find("02: FB_QVM_MSAL1_ALARM_IND \r\n"), std::string::npos);
  EXPECT_NE(log.find("03: FB_QVM_MSAL1_ALARM_CON\r\n"), std::string::npos);
}

TEST_F(PathTest, FormatMailErrorListsTheFieldsOfAFaultAnswer) {
  MailboxMessage m;
  m.iId = 1;
  m.iInfo = 0x8F02;
  m.iCommand = 0x10;
  m.aiExtended[7] = 2;
  FormatMailError(engine(), 0, m);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "Error code = 0x0000\niId       = 0x0001\niInfo     = 0x8F02\niCommand  = 0x0010\n"
            "iDataSize = 0x0000\naiExtended[0..7] = 0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0002\n");
  FormatMailError(engine(), 0x1001, m);
  EXPECT_EQ(engine().error.Snapshot().lastErrorText, "Error code = 0x1001\n");
}

}  // namespace
