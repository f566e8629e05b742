// The online functions end to end: the engine, the link library and the
// simulated master module, over the driver path and over the serial path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeModule.h"
#include "OnlineFixture.h"
#include "online/Download.h"
#include "pbcore.h"
#include "sim/SimSupport.h"
#include "simcontrol.h"
#include "state/Setup.h"

namespace {

constexpr int32_t kDriverPath = 1;
constexpr int32_t kSerialPath = 2;

using simtest::BinDir;
using simtest::SelectPath;

// The control interface of the stand-in that holds the path's module.
struct Control {
  explicit Control(int32_t pathId) {
    const std::string file = BinDir() + (pathId == kDriverPath ? "/libzepqvs.so" : "/libzeptprtr.so");
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    inject = reinterpret_cast<SIM_InjectFault_t>(dlsym(library, "SIM_InjectFault"));
    clear = reinterpret_cast<SIM_ClearFaults_t>(dlsym(library, "SIM_ClearFaults"));
    reset = reinterpret_cast<SIM_ResetModules_t>(dlsym(library, "SIM_ResetModules"));
    database = reinterpret_cast<SIM_ModuleDatabase_t>(dlsym(library, "SIM_ModuleDatabase"));
    slaveRecord = reinterpret_cast<SIM_ModuleSlaveRecord_t>(dlsym(library, "SIM_ModuleSlaveRecord"));
  }
  ~Control() {
    if (library != nullptr) dlclose(library);
  }
  void* library = nullptr;
  SIM_InjectFault_t inject = nullptr;
  SIM_ClearFaults_t clear = nullptr;
  SIM_ResetModules_t reset = nullptr;
  SIM_ModuleDatabase_t database = nullptr;
  SIM_ModuleSlaveRecord_t slaveRecord = nullptr;
};

class SimulatorTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    pb::ResetEngineForTests();
    folder = std::filesystem::temp_directory_path() /
             ("trellan-sim-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The engine loads the link library from its own folder; the stand-ins
    // come from the link library's folder.
    ASSERT_EQ(pb::Setup("libqvmlink.so?" + folder.string()).code, 0);
    control = std::make_unique<Control>(GetParam());
    ASSERT_NE(control->library, nullptr) << dlerror();
    ASSERT_NE(control->database, nullptr);
    control->reset();
    control->clear();
    // Waits and module time-outs of the engine pass at once.
    pb::GetEngine().online.clock = clock;

    pb::Engine& e = pb::GetEngine();
    pb::MasterRecord& m = fake::AddMasterSystemOne(e);
    m.lPathId = GetParam();
    m.SerialNumber = GetParam() == kDriverPath ? 0x00A10001 : 0x00A10002;
    m.SNRValid = 1;
  }

  void TearDown() override {
    pb::online::JoinDownloadThread(pb::GetEngine());
    PBCORE_EndInit();
    control.reset();
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  pb::MasterRecord& master() { return pb::GetEngine().project.Masters[0]; }

  int32_t Download() {
    int32_t remaining = 0;
    return simtest::DownloadToEnd(remaining);
  }

  static simtest::ExtError LastExtError() { return simtest::LastExtError(); }

  SimDatabase Database() {
    SimDatabase db{};
    EXPECT_EQ(control->database(GetParam(), &db), 0);
    return db;
  }

  std::filesystem::path folder;
  std::shared_ptr<simtest::FastClock> clock = std::make_shared<simtest::FastClock>();
  std::unique_ptr<Control> control;
};

TEST_P(SimulatorTest, DownloadStoresWhatTheDatabaseFileHolds) {
  master().Slaves.push_back(fake::Slave(17, {fake::Module({0x13}, 0, 0, {0xAA}), fake::Module({0x23, 0x10}, 4, 0)}));
  master().Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
  // A record of more than one frame.
  master().Slaves.push_back(fake::Slave(5, {fake::Module({0x17}, 6, 0, std::vector<uint8_t>(200, 0x11)),
                                            fake::Module(std::vector<uint8_t>(60, 0x10), 30, 0)}));
  ASSERT_EQ(SelectPath("3.1.0"), 0);
  EXPECT_EQ(Download(), 0);

  const SimDatabase db = Database();
  EXPECT_EQ(db.complete, 1);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", db.recomputedChecksum);
  EXPECT_STREQ(db.checksumText, hex);  // the engine's checksum covers exactly what was sent
  ASSERT_EQ(db.slaveCount, 3);

  const std::string project = (folder / "plant.xml").string();
  ASSERT_EQ(pb::WriteDatabaseFile(pb::GetEngine(), 0, project), 1);
  const std::string ddb = fake::ReadFile(project + "_Bus 1.ddb");
  EXPECT_EQ(ddb.substr(0, 9), std::string(hex) + "\n");
  EXPECT_EQ(ddb.substr(9 + 32, 96), std::string(reinterpret_cast<const char*>(db.masterRecord), 96));
  // The module's records, frame by frame, are the file's mails.
  size_t at = 9 + 288;
  for (int32_t i = 0; i < db.slaveCount; ++i) {
    std::vector<uint8_t> record(2048);
    uint8_t address = 0;
    const int32_t n = control->slaveRecord(GetParam(), i, &address, record.data(), 2048);
    ASSERT_GT(n, 0);
    for (int32_t from = 0; from < n; from += 256) {
      const auto mail = pb::MailboxMessage::FromWire(*reinterpret_cast<const QvsMailbox*>(ddb.data() + at));
      EXPECT_EQ(mail.aiExtended[0] >> 8, address);
      EXPECT_TRUE(std::equal(mail.Data().begin(), mail.Data().end(), record.begin() + from));
      at += 288;
    }
  }
  EXPECT_EQ(at, ddb.size());
}

TEST_P(SimulatorTest, ExitWaitsForARunningDownload) {
  // The download thread talks through the link library; the exit unloads it
  // only once the thread has ended.
  for (int32_t address = 3; address < 60; ++address)
    master().Slaves.push_back(fake::Slave(address, {fake::Module({0x30}, address, address)}));
  ASSERT_EQ(SelectPath(), 0);
  simtest::DefineStationsInTheirFiles();
  ASSERT_GT(PBCORE_CfgDownload(1), 0);
  EXPECT_EQ(PBCORE_Exit(), 0);
  EXPECT_FALSE(pb::GetEngine().online.downloadThread.joinable());
}

TEST_P(SimulatorTest, InitialisationWaitsForTheBusyModuleAndStartsIt) {
  ASSERT_EQ(SelectPath(), 0);
  EXPECT_EQ(PBCORE_InitMaster(1, 1, -1), 1);
  const SimDatabase db = Database();
  EXPECT_EQ(db.complete, 1);
  EXPECT_EQ(db.slaveCount, 0);
  EXPECT_EQ(db.initialised, 1);
  EXPECT_EQ(PBCORE_IsMasterInitialized(1), 1);
  // A restarted module is busy for a while.
  EXPECT_EQ(PBCORE_RestartMaster(), 1);
  EXPECT_EQ(PBCORE_IsMasterInitialized(1), 0);
  // The demo bus's station 3 runs two identifiers; the project names it.
  pb::SlaveRecord station3;
  station3.Address = 3;
  pb::GetEngine().project.Masters[0].Slaves.push_back(station3);
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText cfg{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  EXPECT_EQ(PBCORE_GetConfigData(3, &cfg), 1);
  EXPECT_EQ(std::string(buffer.data(), cfg.length), "017@033@");
  EXPECT_EQ(PBCORE_EndInit(), 1);
}

TEST_P(SimulatorTest, ModuleWithoutDatabaseAnswersMinusOne) {
  ASSERT_EQ(SelectPath(), 0);
  EXPECT_EQ(PBCORE_IsMasterInitialized(1), -1);
}

TEST_P(SimulatorTest, FaultAnswerEndsTheDownloadAndKeepsThePathOpen) {
  master().Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
  ASSERT_EQ(SelectPath(), 0);
  // The module refuses the first request of the download (the operation mode read).
  const SimFault fault{SIM_FAULT_REFUSE, 1, 0x0011, 0, nullptr};
  ASSERT_EQ(control->inject(&fault), 0);
  EXPECT_EQ(Download(), PBCORE_ERR_COMMUNICATION);
  const simtest::ExtError error = LastExtError();
  EXPECT_EQ(error.status, 0);
  EXPECT_EQ(error.text, "rMail.iInfo = 0x8003; rMail.aiExtended[7] = 0x0011");
  EXPECT_EQ(error.written, 1);
  EXPECT_EQ(error.ext, 0);
  const std::string log = fake::ReadFile((folder / "QVM_IO.log").string());
  EXPECT_NE(log.find("46: QVS Response Fault (eStatus: 0x0000)"), std::string::npos);
  EXPECT_EQ(Database().complete, 0);
  // The program closes the path.
  EXPECT_NE(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_EQ(PBCORE_EndInit(), 1);
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, SimulatorTest, ::testing::Values(kDriverPath, kSerialPath),
                         [](const auto& info) { return info.param == kDriverPath ? "Driver" : "Serial"; });

class DriverPathFailureTest : public SimulatorTest {};

TEST_P(DriverPathFailureTest, SendFailureEndsTheDownloadAndKeepsThePathOpen) {
  master().Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
  ASSERT_EQ(SelectPath(), 0);
  const SimFault fault{SIM_FAULT_STATUS, 1, 0x2222, 0, "QVS_SendMail"};
  ASSERT_EQ(control->inject(&fault), 0);
  EXPECT_EQ(Download(), PBCORE_ERR_COMMUNICATION);
  const simtest::ExtError error = LastExtError();
  EXPECT_EQ(error.status, 0x2222);
  EXPECT_EQ(error.text, "Error code = 0x2222\n");
  EXPECT_EQ(error.written, 1);
  EXPECT_NE(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_EQ(PBCORE_EndInit(), 1);
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
}

TEST_P(DriverPathFailureTest, ModuleThatGivesNoAnswerTimesOut) {
  ASSERT_EQ(SelectPath(), 0);
  // A short receive time-out, so the test does not wait out the real one.
  pb::GetEngine().project.mailboxTimeouts.ReceiveTimeout = 50;
  const SimFault fault{SIM_FAULT_NO_ANSWER, 1, 0, 0, nullptr};
  ASSERT_EQ(control->inject(&fault), 0);
  EXPECT_EQ(Download(), PBCORE_ERR_COMMUNICATION);
  const simtest::ExtError error = LastExtError();
  EXPECT_EQ(error.status, 0x1001);
  const std::string log = fake::ReadFile((folder / "QVM_IO.log").string());
  EXPECT_NE(log.find("44: ReceiveMailbox Error (eStatus: 0x1001)"), std::string::npos);
}

class SerialPathFailureTest : public SimulatorTest {};

TEST_P(SerialPathFailureTest, ModuleThatGivesNoAnswerTimesOutOnTheLine) {
  ASSERT_EQ(SelectPath(), 0);
  // The serial exchange gives up after one answer window once the send
  // time-out has passed; keep it short.
  pb::GetEngine().project.mailboxTimeouts.SendTimeout = 50;
  const SimFault fault{SIM_FAULT_NO_ANSWER, 1, 0, 0, nullptr};
  ASSERT_EQ(control->inject(&fault), 0);
  EXPECT_EQ(Download(), PBCORE_ERR_COMMUNICATION);
  const simtest::ExtError error = LastExtError();
  EXPECT_EQ(error.status, 0x1001);
  const std::string log = fake::ReadFile((folder / "QVM_IO.log").string());
  EXPECT_NE(log.find("45: SendMailbox Error (eStatus: 0x1001)"), std::string::npos);
  EXPECT_NE(pb::GetEngine().online.openPath.load(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, SerialPathFailureTest, ::testing::Values(kSerialPath),
                         [](const auto&) { return "Serial"; });

INSTANTIATE_TEST_SUITE_P(Paths, DriverPathFailureTest, ::testing::Values(kDriverPath),
                         [](const auto&) { return "Driver"; });

}  // namespace
