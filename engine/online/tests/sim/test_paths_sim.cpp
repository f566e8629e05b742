// Two master systems on two paths, each with a simulated module of its own:
// whatever was opened before, a master system's requests reach its own module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "OnlineFixture.h"
#include "model/ConfigDatabase.h"
#include "online/Download.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "pbcore.h"
#include "sim/SimSupport.h"
#include "simcontrol.h"
#include "state/Setup.h"

namespace {

using simtest::BinDir;

// Master system 1 runs on the driver path, master system 2 on the serial path.
constexpr int32_t kPathOf[3] = {0, 1, 2};
constexpr uint32_t kSerialOf[3] = {0, 0x00A10001u, 0x00A10002u};
constexpr uint8_t kModeOperate = 0xC0;

// The control interface of the stand-in that holds one path's module.
struct ModuleControl {
  explicit ModuleControl(int32_t pathId) : path(pathId) {
    const std::string file = BinDir() + (pathId == 1 ? "/libzepqvs.so" : "/libzeptprtr.so");
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    inject = reinterpret_cast<SIM_InjectFault_t>(dlsym(library, "SIM_InjectFault"));
    clear = reinterpret_cast<SIM_ClearFaults_t>(dlsym(library, "SIM_ClearFaults"));
    reset = reinterpret_cast<SIM_ResetModules_t>(dlsym(library, "SIM_ResetModules"));
    database = reinterpret_cast<SIM_ModuleDatabase_t>(dlsym(library, "SIM_ModuleDatabase"));
    read = reinterpret_cast<SIM_ModuleRead_t>(dlsym(library, "SIM_ModuleRead"));
  }
  ~ModuleControl() {
    if (library != nullptr) dlclose(library);
  }
  SimDatabase Database() const {
    SimDatabase db{};
    EXPECT_EQ(database(path, &db), 0) << "no module on path " << path;
    return db;
  }
  uint8_t OperationMode() const {
    uint8_t mode = 0;
    read(path, SIM_AREA_FIELDBUS, 0x30, &mode, 1);
    return mode;
  }
  // The module refuses the next request on its path with `status`.
  void RefuseNext(uint32_t status) const {
    const SimFault fault{SIM_FAULT_REFUSE, 1, status, path, nullptr};
    ASSERT_EQ(inject(&fault), 0);
  }

  int32_t path;
  void* library = nullptr;
  SIM_InjectFault_t inject = nullptr;
  SIM_ClearFaults_t clear = nullptr;
  SIM_ResetModules_t reset = nullptr;
  SIM_ModuleDatabase_t database = nullptr;
  SIM_ModuleRead_t read = nullptr;
};

bool SameDatabase(const SimDatabase& a, const SimDatabase& b) {
  return a.complete == b.complete && a.initialised == b.initialised &&
         std::strcmp(a.checksumText, b.checksumText) == 0 && a.slaveCount == b.slaveCount &&
         std::memcmp(a.masterRecord, b.masterRecord, sizeof a.masterRecord) == 0;
}

// What was opened before the request.
enum class Before {
  Nothing,
  OwnSelection,            // this master system's path, by the path selection
  OtherSelection,          // the other's, by the path selection
  OtherDownload,           // the other's download, to its end
  OtherRefusedDownload,    // the other's download the module refused: its path stays open
  OtherChecksumMismatch,   // the other's monitor request that answered -12 on a changed project
  OtherModuleWithoutData,  // the other's monitor request that answered -12 on a module without database (path open)
  OtherMonitorEntered,     // the other's monitor mode, running
};

// The request made for this master system.
enum class Request {
  Selection,     // PBCORE_GetPathSelection
  Download,      // PBCORE_CfgDownload, after a change of the project
  Monitor,       // PBCORE_MonitorModify enter
  StartUp,       // the path selection, then PBCORE_InitMaster
  StartUpAlone,  // PBCORE_InitMaster with the master system current, no selection of its own
};

const char* Name(Before b) {
  switch (b) {
    case Before::Nothing:
      return "Nothing";
    case Before::OwnSelection:
      return "OwnSelection";
    case Before::OtherSelection:
      return "OtherSelection";
    case Before::OtherDownload:
      return "OtherDownload";
    case Before::OtherRefusedDownload:
      return "OtherRefusedDownload";
    case Before::OtherChecksumMismatch:
      return "OtherChecksumMismatch";
    case Before::OtherModuleWithoutData:
      return "OtherModuleWithoutData";
    case Before::OtherMonitorEntered:
      return "OtherMonitorEntered";
  }
  return "?";
}

const char* Name(Request r) {
  switch (r) {
    case Request::Selection:
      return "Selection";
    case Request::Download:
      return "Download";
    case Request::Monitor:
      return "Monitor";
    case Request::StartUp:
      return "StartUp";
    case Request::StartUpAlone:
      return "StartUpAlone";
  }
  return "?";
}

pb::GsdLibraryEntry StationFile(const char* name, uint16_t ident) {
  pb::GsdLibraryEntry e = fake::SlaveGsd();
  e.FileName = name;
  e.IDENT_NUMBER = ident;
  return e;
}

class TwoPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::ResetEngineForTests();
    folder = std::filesystem::temp_directory_path() / ("trellan-paths-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(pb::Setup("libqvmlink.so?" + folder.string()).code, 0);
    for (int32_t n : {1, 2}) {
      modules[n] = std::make_unique<ModuleControl>(kPathOf[n]);
      ASSERT_NE(modules[n]->library, nullptr) << dlerror();
      modules[n]->reset();
      modules[n]->clear();
    }
    pb::Engine& e = pb::GetEngine();
    e.online.clock = std::make_shared<simtest::FastClock>();

    // Two master systems with other stations and other master addresses, so
    // that neither's records pass for the other's.
    pb::MasterRecord& one = fake::AddMasterSystemOne(e);
    e.gsd.GsdLibrary.push_back(StationFile("slave2.gsd", 0x2345));
    one.lPathId = kPathOf[1];
    one.SerialNumber = static_cast<int32_t>(kSerialOf[1]);
    one.SNRValid = 1;
    one.Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
    pb::MasterRecord& two = e.project.Masters[1];
    two = one;
    two.Name = "Master2";
    two.PB_Name = "Bus 2";
    two.Block.StationAddress = 2;
    two.lPathId = kPathOf[2];
    two.SerialNumber = static_cast<int32_t>(kSerialOf[2]);
    two.Slaves.clear();
    two.Slaves.push_back(fake::Slave(4, {fake::Module({0x10}, 0, 0)}));
    two.Slaves.push_back(fake::Slave(7, {fake::Module({0x20}, 0, 2)}));
    for (pb::SlaveRecord& s : two.Slaves) s.GSDFileName = "slave2.gsd";

    // Both downloaded, each over its own path, nothing open afterwards.
    for (int32_t n : {1, 2}) {
      ASSERT_EQ(Select(n), 0) << n;
      ASSERT_EQ(DownloadOf(n), 0) << n;
      ASSERT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
      ASSERT_EQ(modules[n]->Database().checksumText, Checksum(n)) << n;
    }
  }

  void TearDown() override {
    PBCORE_MonitorModify(0, 1);
    PBCORE_MonitorModify(0, 2);
    pb::online::JoinDownloadThread(pb::GetEngine());
    PBCORE_EndInit();
    for (auto& m : modules) m.reset();
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  static pb::MasterRecord& MasterSystem(int32_t n) { return pb::GetEngine().project.Masters[n - 1]; }

  static int32_t Select(int32_t n) {
    std::vector<char> version(16, 0);
    PbcoreText text{version.data(), 0, 15};
    return PBCORE_GetPathSelection(n, &text);
  }

  // A download of master system n as the program runs it, to its end.
  static int32_t DownloadOf(int32_t n) {
    simtest::DefineStationsInTheirFiles();
    const int32_t steps = PBCORE_CfgDownload(n);
    if (steps < 0) return steps;
    int32_t remaining = 0;
    int32_t result = 0;
    do {
      result = PBCORE_GetDownloadProgress(&remaining);
    } while (remaining > 0 && result >= 0);
    pb::online::JoinDownloadThread(pb::GetEngine());
    return PBCORE_GetDownloadProgress(&remaining);
  }

  // The configuration checksum of master system n as its records stand.
  static std::string Checksum(int32_t n) {
    const pb::ConfigChecksumResult c = pb::ComputeConfigChecksum(pb::GetEngine(), n - 1);
    EXPECT_EQ(c.result, 1);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c.checksum);
    return text;
  }

  // A station more: the records no longer match what the module holds.
  static void ChangeProject(int32_t n) {
    pb::SlaveRecord s = fake::Slave(9, {fake::Module({0x11}, 20, 0)});
    s.GSDFileName = n == 1 ? "slave.gsd" : "slave2.gsd";
    MasterSystem(n).Slaves.push_back(s);
    simtest::DefineStationsInTheirFiles();
  }

  static uint32_t ModuleSerialTheEngineRead() { return pb::online::ControlAreaSerialNumber(pb::GetEngine()); }

  static bool MonitorRunning() {
    pb::online::MonitorState& m = pb::GetEngine().online.monitor;
    std::lock_guard lock(m.onlineMutex);
    return m.threadActive;
  }

  // Waits (for real, at most 5 s) for two whole monitor cycles.
  static bool MonitorCycles() {
    const uint32_t start = pb::online::ReadMonitorSummary(pb::GetEngine()).CompletedCycles;
    for (int i = 0; i < 1000; ++i) {
      if (pb::online::ReadMonitorSummary(pb::GetEngine()).CompletedCycles >= start + 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void Prepare(Before before, int32_t n, int32_t other) {
    switch (before) {
      case Before::Nothing:
        break;
      case Before::OwnSelection:
        ASSERT_EQ(Select(n), 0);
        break;
      case Before::OtherSelection:
        ASSERT_EQ(Select(other), 0);
        break;
      case Before::OtherDownload:
        ASSERT_EQ(DownloadOf(other), 0);
        break;
      case Before::OtherRefusedDownload:
        ASSERT_EQ(Select(other), 0);
        modules[other]->RefuseNext(0x0011);
        ASSERT_EQ(DownloadOf(other), PBCORE_ERR_COMMUNICATION);
        ASSERT_NE(pb::GetEngine().online.openPath.load(), nullptr);
        break;
      case Before::OtherChecksumMismatch:
        ChangeProject(other);
        ASSERT_EQ(PBCORE_MonitorModify(1, other), PBCORE_ERR_CHECKSUM);
        break;
      case Before::OtherModuleWithoutData:
        ASSERT_EQ(Select(other), 0);
        modules[other]->RefuseNext(0x0001);
        ASSERT_EQ(PBCORE_MonitorModify(1, other), PBCORE_ERR_CHECKSUM);
        ASSERT_NE(pb::GetEngine().online.openPath.load(), nullptr);
        break;
      case Before::OtherMonitorEntered:
        ASSERT_GE(PBCORE_MonitorModify(1, other), 0);
        ASSERT_TRUE(MonitorCycles());
        break;
    }
  }

  std::filesystem::path folder;
  std::unique_ptr<ModuleControl> modules[3];
};

class RequestAfterOpening : public TwoPaths,
                            public ::testing::WithParamInterface<std::tuple<Before, Request, int32_t>> {};

TEST_P(RequestAfterOpening, ReachesTheMasterSystemsOwnModule) {
  const auto [before, request, n] = GetParam();
  const int32_t other = 3 - n;
  Prepare(before, n, other);
  if (HasFatalFailure()) return;
  const SimDatabase otherBefore = modules[other]->Database();
  const SimDatabase ownBefore = modules[n]->Database();

  switch (request) {
    case Request::Selection:
      ASSERT_GE(Select(n), 0);
      EXPECT_EQ(ModuleSerialTheEngineRead(), kSerialOf[n]);
      EXPECT_EQ(pb::online::OpenPathOwner(pb::GetEngine()).masterNo, n);
      break;
    case Request::Download:
      ChangeProject(n);
      ASSERT_EQ(DownloadOf(n), 0);
      EXPECT_EQ(modules[n]->Database().checksumText, Checksum(n));
      EXPECT_EQ(modules[n]->Database().slaveCount, static_cast<int32_t>(MasterSystem(n).Slaves.size()));
      EXPECT_EQ(ModuleSerialTheEngineRead(), kSerialOf[n]);
      break;
    case Request::Monitor: {
      const int32_t entered = PBCORE_MonitorModify(1, n);
      ASSERT_GE(entered, 0) << pb::GetEngine().error.Snapshot().lastErrorText;
      EXPECT_EQ(ModuleSerialTheEngineRead(), kSerialOf[n]);
      EXPECT_EQ(modules[n]->OperationMode(), kModeOperate);
      EXPECT_EQ(pb::GetEngine().online.monitor.masterNo.load(), n);
      EXPECT_TRUE(MonitorCycles());
      EXPECT_EQ(PBCORE_MonitorModify(0, n), 1);
      EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
      break;
    }
    case Request::StartUp:
      ASSERT_GE(Select(n), 0);
      ASSERT_EQ(PBCORE_InitMaster(1, static_cast<int32_t>(MasterSystem(n).Block.StationAddress), -1), 1);
      EXPECT_EQ(modules[n]->Database().initialised, 1);
      EXPECT_EQ(modules[n]->Database().slaveCount, 0);  // the master record alone
      break;
    case Request::StartUpAlone: {
      ASSERT_GE(PBCORE_SetActiveSlave(n, static_cast<int32_t>(MasterSystem(n).Slaves.front().Address)), 0);
      const int32_t started = PBCORE_InitMaster(1, static_cast<int32_t>(MasterSystem(n).Block.StationAddress), -1);
      if (before == Before::OwnSelection) {
        EXPECT_EQ(started, 1);
        EXPECT_EQ(modules[n]->Database().initialised, 1);
      } else {
        // Without a path of its own nothing is sent anywhere; with the
        // other's open the refusal names it.
        EXPECT_LT(started, 0);
        EXPECT_TRUE(SameDatabase(modules[n]->Database(), ownBefore));
        if (pb::GetEngine().online.openPath.load() != nullptr) {
          EXPECT_EQ(started, PBCORE_ERR_NO_PATH);
          EXPECT_NE(pb::GetEngine().error.Snapshot().lastErrorText.find("leads to the master module of master system " +
                                                                        std::to_string(other)),
                    std::string::npos)
              << pb::GetEngine().error.Snapshot().lastErrorText;
        }
      }
      break;
    }
  }

  // The other module got nothing of this master system's.
  EXPECT_TRUE(SameDatabase(modules[other]->Database(), otherBefore));
  EXPECT_STRNE(modules[other]->Database().checksumText, Checksum(n).c_str());
  // The other's monitor mode ended where this master system took the path.
  if (before == Before::OtherMonitorEntered && request != Request::StartUpAlone) {
    EXPECT_TRUE(request == Request::Monitor || !MonitorRunning());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestAfterOpening,
    ::testing::Combine(::testing::Values(Before::Nothing, Before::OwnSelection, Before::OtherSelection,
                                         Before::OtherDownload, Before::OtherRefusedDownload,
                                         Before::OtherChecksumMismatch, Before::OtherModuleWithoutData,
                                         Before::OtherMonitorEntered),
                       ::testing::Values(Request::Selection, Request::Download, Request::Monitor, Request::StartUp,
                                         Request::StartUpAlone),
                       ::testing::Values(1, 2)),
    [](const auto& info) {
      return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param)) + "_MasterSystem" +
             std::to_string(std::get<2>(info.param));
    });

// Leaving monitor mode for a master system whose path is not the open one
// stops nothing of the master system that is monitored.
TEST_F(TwoPaths, LeavingForAnotherMasterSystemLeavesTheMonitoredOneRunning) {
  ASSERT_GE(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(MonitorCycles());
  EXPECT_EQ(PBCORE_MonitorModify(0, 2), 1);
  EXPECT_TRUE(MonitorRunning());
  EXPECT_TRUE(MonitorCycles());
  EXPECT_EQ(modules[1]->OperationMode(), kModeOperate);
  EXPECT_EQ(pb::online::OpenPathOwner(pb::GetEngine()).masterNo, 1);
  EXPECT_EQ(PBCORE_MonitorModify(0, 1), 1);
  EXPECT_FALSE(MonitorRunning());
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
}

// The road, step by step: the path selection of master system 1 left
// open, then the download and the monitor requests of master system 2.
TEST_F(TwoPaths, TheOtherMasterSystemsOpenPathServesNeitherItsDownloadNorItsMonitor) {
  ASSERT_EQ(Select(1), 0);
  ChangeProject(2);
  ASSERT_EQ(DownloadOf(2), 0);
  EXPECT_EQ(modules[2]->Database().checksumText, Checksum(2));
  EXPECT_EQ(modules[1]->Database().checksumText, Checksum(1));
  EXPECT_GE(PBCORE_MonitorModify(1, 1), 0);
  EXPECT_EQ(ModuleSerialTheEngineRead(), kSerialOf[1]);
  EXPECT_GE(PBCORE_MonitorModify(1, 2), 0);
  EXPECT_EQ(ModuleSerialTheEngineRead(), kSerialOf[2]);
  EXPECT_EQ(pb::GetEngine().online.monitor.masterNo.load(), 2);
}

}  // namespace
