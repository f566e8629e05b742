// Two master systems on two paths, each with a simulated module of its own:
// the fixture of the tests of whose path a request travels over.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

namespace simtest {

// Master system 1 runs on the driver path, master system 2 on the serial path.
inline constexpr int32_t kPathOf[3] = {0, 1, 2};
inline constexpr uint32_t kSerialOf[3] = {0, 0x00A10001u, 0x00A10002u};
inline constexpr uint8_t kModeOperate = 0xC0;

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
    write = reinterpret_cast<SIM_ModuleWrite_t>(dlsym(library, "SIM_ModuleWrite"));
    calls = reinterpret_cast<SIM_CallCount_t>(dlsym(library, "SIM_CallCount"));
    setPresent = reinterpret_cast<SIM_SetSlavePresent_t>(dlsym(library, "SIM_SetSlavePresent"));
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
  // The first bytes of the module's output area.
  std::vector<uint8_t> Outputs() const {
    std::vector<uint8_t> bytes(16, 0);
    read(path, SIM_AREA_OUTPUT, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }
  // Whether a station of the module's bus stands at `address`. Every station
  // of the simulated bus answers, so marking it present changes nothing; the
  // simulator only knows it where it stands.
  bool StationAt(int32_t address) const { return setPresent(path, address, 1) == 0; }
  // The mails sent to the module: its library's send function, counted.
  int32_t MailsSent() const { return calls(path == 1 ? "QVS_SendMail" : "TP_SerialWrite"); }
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
  SIM_ModuleWrite_t write = nullptr;
  SIM_CallCount_t calls = nullptr;
  SIM_SetSlavePresent_t setPresent = nullptr;
};

inline bool SameDatabase(const SimDatabase& a, const SimDatabase& b) {
  return a.complete == b.complete && a.initialised == b.initialised &&
         std::strcmp(a.checksumText, b.checksumText) == 0 && a.slaveCount == b.slaveCount &&
         std::memcmp(a.masterRecord, b.masterRecord, sizeof a.masterRecord) == 0;
}

inline pb::GsdLibraryEntry StationFile(const char* name, uint16_t ident) {
  pb::GsdLibraryEntry e = fake::SlaveGsd();
  e.FileName = name;
  e.IDENT_NUMBER = ident;
  return e;
}

class TwoPaths : public ::testing::Test {
 protected:
  void SetUp() override { Establish(); }
  void TearDown() override { Dismantle(); }

  // Both master systems downloaded, each over its own path, nothing open.
  void Establish() {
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
    BuildMasterSystems(e);

    // Both downloaded, each over its own path, nothing open afterwards.
    for (int32_t n : {1, 2}) {
      ASSERT_EQ(Select(n), 0) << n;
      ASSERT_EQ(DownloadOf(n), 0) << n;
      ASSERT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
      ASSERT_EQ(modules[n]->Database().checksumText, Checksum(n)) << n;
    }
  }

  // Ends what runs, closes the path and leaves the engine as it was found.
  void Dismantle() {
    PBCORE_MonitorModify(0, 1);
    PBCORE_MonitorModify(0, 2);
    pb::online::JoinDownloadThread(pb::GetEngine());
    PBCORE_EndInit();
    for (auto& m : modules) m.reset();
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  // Two master systems with other stations and other master addresses, so
  // that neither's records pass for the other's.
  virtual void BuildMasterSystems(pb::Engine& e) {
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
  }

  static pb::MasterRecord& MasterSystem(int32_t n) { return pb::GetEngine().project.Masters[n - 1]; }

  static int32_t Select(int32_t n) {
    std::vector<char> version(16, 0);
    PbcoreText text{version.data(), 0, 15};
    return PBCORE_GetPathSelection(n, &text);
  }

  // A download of master system n as the program runs it, to its end.
  static int32_t DownloadOf(int32_t n) {
    int32_t remaining = 0;
    return simtest::DownloadToEnd(remaining, n);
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

  std::filesystem::path folder;
  std::unique_ptr<ModuleControl> modules[3];
};

}  // namespace simtest
