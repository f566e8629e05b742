// A small project and a scripted module for the online tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "FakeModule.h"
#include "online/Download.h"
#include "state/Engine.h"

namespace fake {

// Binary mode keeps the log's line ends as written. A file that cannot be opened gives an empty
// string, so a check for absent text also passes when there is no file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline pb::GsdLibraryEntry MasterGsd() {
  pb::GsdLibraryEntry e;
  e.FileName = "master.gsd";
  e.STATION_TYPE = 1;  // a master module's file
  e.IDENT_NUMBER = 0x18F0;
  return e;
}

inline pb::GsdLibraryEntry SlaveGsd() {
  pb::GsdLibraryEntry e;
  e.FileName = "slave.gsd";
  e.IDENT_NUMBER = 0x1234;
  e.MAX_DIAG_DATA_LEN = 32;
  e.MIN_SLAVE_INTERVALL = 6;
  e.C1_RESPONSE_TIMEOUT = 0x0102;
  e.FAIL_SAFE = 1;
  e.DPV1_SLAVE = 1;
  e.ModeFlags = pb::kFreezeModeFlag | pb::kSyncModeFlag;
  e.MODULAR_STATION = 1;
  e.MAX_MODULE = 8;
  return e;
}

// AnalyzeCfgData takes no argument and works on the record itself, so CfgData has to be set before
// it is called.
inline pb::ModuleRecord Module(std::vector<uint8_t> cfg, int32_t in, int32_t out, std::vector<uint8_t> prm = {}) {
  pb::ModuleRecord m;
  m.Name = "module";
  m.CfgData = std::move(cfg);
  m.AnalyzeCfgData();
  m.InputDPRAddress = in;
  m.OutputDPRAddress = out;
  m.m_FinalUserPrmData = std::move(prm);
  return m;
}

// The last parameter byte is the address, which makes the stations' data differ: station 17 gets
// 0x80, 0x00, 0x11. The GSD file name must equal the one in SlaveGsd for the two to be matched.
inline pb::SlaveRecord Slave(uint32_t address, std::vector<pb::ModuleRecord> modules) {
  pb::SlaveRecord s;
  s.Address = address;
  s.Name = "slave";
  s.GSDFileName = "slave.gsd";
  s.GlobalModule.m_FinalUserPrmData = {0x80, 0x00, static_cast<uint8_t>(address)};
  s.Modules = std::move(modules);
  return s;
}

// The fake master and slave GSD files in the catalog and master system 1
// with the master at address 1; the caller adds slaves and the path.
inline pb::MasterRecord& AddMasterSystemOne(pb::Engine& e) {
  e.gsd.GsdLibrary.push_back(MasterGsd());
  e.gsd.GsdLibrary.push_back(SlaveGsd());
  // Master system numbers start at 1 and the array at 0. The returned reference points into the
  // engine's project, so it must not be kept across a reset.
  pb::MasterRecord& m = e.project.Masters[0];
  m.Name = "Master1";
  m.PB_Name = "Bus 1";
  m.GSDFileName = "master.gsd";
  m.Block.StationAddress = 1;
  m.Adressing_Size_Inp = 512;
  m.Adressing_Size_Outp = 512;
  return m;
}

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed time zone keeps local time texts the same on every machine; tzset makes the change
    // take effect in the running process.
    setenv("TZ", "UTC", 1);
    tzset();
    pb::ResetEngineForTests();
    // The process number and test name keep tests running in parallel out of each other's folders.
    folder = std::filesystem::temp_directory_path() / ("trellan-online-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    pb::Engine& e = engine();
    e.frame.workingFolder = folder.string();
    e.frame.engineVersionText = "1.2.3.4 Dec 12 2026";
    {
      // The inner block releases the engine's online mutex again before the rest of the set-up
      // runs.
      std::lock_guard lock(e.online.mutex);
      e.online.guiVersionText = "3.1.0";
    }
    module.Attach(e, clock);
    pb::MasterRecord& m = AddMasterSystemOne(e);
    m.Block.BaudRate = 6;
    // Identifier 7 and this serial number are a pair in FakeModule's serialById. With an
    // identifier missing there, Select answers 5 and opens no path.
    m.lPathId = 7;
    m.SerialNumber = 0x12345678;
    m.SNRValid = 1;
  }

  void TearDown() override {
    // A download thread may still be using the module, the engine and the log, so it has to end
    // before the reset and the removal of the folder.
    pb::online::JoinDownloadThread(engine());
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  pb::Engine& engine() { return pb::GetEngine(); }
  pb::MasterRecord& master() { return engine().project.Masters[0]; }

  // Three slaves, added out of address order.
  void AddSlaves() {
    master().Slaves.push_back(Slave(17, {Module({0x13}, 0, 0, {0xAA}), Module({0x23, 0x10}, 4, 0)}));
    master().Slaves.push_back(Slave(3, {Module({0x30}, 5, 4)}));
    master().Slaves.push_back(Slave(5, {Module({0x17}, 6, 0, std::vector<uint8_t>(20, 0x11))}));
  }

  std::string CommLog() const { return ReadFile((folder / "QVM_IO.log").string()); }

  std::filesystem::path folder;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  FakeModule module;
};

}  // namespace fake
