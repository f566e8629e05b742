// Monitor mode end to end: the engine, the link library and the simulated
// module with its bus (data/Simulator/DemoBus.xml) on the driver path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gsd/GsdLibraryEntry.h"
#include "model/Tags.h"
#include "online/Download.h"
#include "online/Monitor.h"
#include "pbcore.h"
#include "sim/SimSupport.h"
#include "simcontrol.h"
#include "state/Engine.h"
#include "state/Setup.h"

namespace {

constexpr int32_t kPath = 1;  // the driver path

using simtest::BinDir;

template <class T>
T Lookup(void* library, const char* name) {
  return reinterpret_cast<T>(dlsym(library, name));
}

pb::GsdLibraryEntry Gsd(const char* file, uint16_t ident, uint32_t dpv1 = 0) {
  pb::GsdLibraryEntry e;
  e.FileName = file;
  e.IDENT_NUMBER = ident;
  e.DPV1_SLAVE = dpv1;
  // Room for the modules of the demo bus's stations.
  e.MODULAR_STATION = 1;
  e.MAX_MODULE = 8;
  return e;
}

pb::ModuleRecord Module(std::vector<uint8_t> cfg, int32_t in, int32_t out) {
  pb::ModuleRecord m;
  m.Name = "module";
  m.CfgData = std::move(cfg);
  m.AnalyzeCfgData();
  m.InputDPRAddress = in;
  m.OutputDPRAddress = out;
  return m;
}

class MonitorSim : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::ResetEngineForTests();
    folder = std::filesystem::temp_directory_path() / ("trellan-monitor-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(pb::Setup("libqvmlink.so?" + folder.string()).code, 0);
    library = dlopen((BinDir() + "/libzepqvs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Lookup<SIM_ResetModules_t>(library, "SIM_ResetModules")();
    Lookup<SIM_ClearFaults_t>(library, "SIM_ClearFaults")();
    inject = Lookup<SIM_InjectFault_t>(library, "SIM_InjectFault");
    setDiagnosis = Lookup<SIM_SetSlaveDiagnosis_t>(library, "SIM_SetSlaveDiagnosis");
    setMode = Lookup<SIM_SetOperationMode_t>(library, "SIM_SetOperationMode");
    setSizes = Lookup<SIM_SetImageSizes_t>(library, "SIM_SetImageSizes");
    setPresent = Lookup<SIM_SetSlavePresent_t>(library, "SIM_SetSlavePresent");
    moduleRead = Lookup<SIM_ModuleRead_t>(library, "SIM_ModuleRead");
    addMaster = Lookup<SIM_AddBusMaster_t>(library, "SIM_AddBusMaster");
    moduleWrite = Lookup<SIM_ModuleWrite_t>(library, "SIM_ModuleWrite");
    ASSERT_NE(setSizes, nullptr);
    pb::Engine& e = pb::GetEngine();
    e.online.clock = std::make_shared<simtest::FastClock>();
    e.gsd.GsdLibrary.push_back(Gsd("master.gsd", 0x18F0));
    e.gsd.GsdLibrary.back().STATION_TYPE = 1;  // a master module's file
    e.gsd.GsdLibrary.push_back(Gsd("ZEP0B10.GSD", 0x0B10));
    e.gsd.GsdLibrary.push_back(Gsd("ZEP0B12.GSD", 0x0B12, 1));
    e.gsd.GsdLibrary.push_back(Gsd("ZEP0B13.GSD", 0x0B13));
    e.gsd.GsdLibrary.push_back(Gsd("ZEP0B11.GSD", 0x0B11));
    pb::MasterRecord& m = e.project.Masters[0];
    m.Name = "Master1";
    m.PB_Name = "Bus 1";
    m.GSDFileName = "master.gsd";
    m.Block.StationAddress = 1;
    m.lPathId = kPath;
    m.SerialNumber = 0x00A10001;
    m.SNRValid = 1;
    m.Adressing_Size_Inp = 512;
    m.Adressing_Size_Outp = 512;
    // The demo bus: an echoing I/O station, a drive with diagnosis, a counting encoder.
    AddSlave(3, "IO", "ZEP0B10.GSD", {Module({0x11, 0x21}, 0, 0)});
    AddSlave(5, "Drive", "ZEP0B12.GSD", {Module({0xF3}, 2, 2), Module({0xF1}, 10, 10)});
    AddSlave(6, "Encoder", "ZEP0B13.GSD", {Module({0xD1}, 14, 0)});
    master().Slaves[1].DPV1_Activated = 1;
  }

  void TearDown() override {
    PBCORE_MonitorModify(0, 1);
    pb::online::JoinDownloadThread(pb::GetEngine());
    PBCORE_EndInit();
    if (library != nullptr) dlclose(library);
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  pb::MasterRecord& master() { return pb::GetEngine().project.Masters[0]; }
  pb::online::MonitorState& monitor() { return pb::GetEngine().online.monitor; }

  void AddSlave(uint32_t address, const char* name, const char* gsd, std::vector<pb::ModuleRecord> modules) {
    pb::SlaveRecord s;
    s.Address = address;
    s.Name = name;
    s.GSDFileName = gsd;
    s.GlobalModule.m_FinalUserPrmData = {0x80, 0x00, 0x00};
    for (const auto& m : modules) {
      for (uint32_t i = 0; i < m.InputBytes; ++i) master().InputMap.cells[m.InputDPRAddress + i] = 0;
      for (uint32_t i = 0; i < m.OutputBytes; ++i) master().OutputMap.cells[m.OutputDPRAddress + i] = 0;
    }
    s.Modules = std::move(modules);
    master().Slaves.push_back(std::move(s));
  }

  int32_t Download() {
    int32_t remaining = 0;
    return simtest::DownloadToEnd(remaining);
  }

  // Waits (for real, at most 5 s) until the condition holds.
  static bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  // Two whole cycles of the monitor thread from now.
  static bool WaitCycles() {
    const uint32_t start = pb::online::ReadMonitorSummary(pb::GetEngine()).CompletedCycles;
    return WaitFor([&] { return pb::online::ReadMonitorSummary(pb::GetEngine()).CompletedCycles >= start + 2; });
  }

  std::string Inputs(int32_t station, int32_t module, int32_t format, int32_t* state = nullptr) {
    std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t slaveState = -1;
    const int32_t n = PBCORE_GetModuleIOInStr(station, module, format, &slaveState, &text);
    if (state != nullptr) *state = slaveState;
    return n < 0 ? "error " + std::to_string(n) : std::string(buffer.data(), static_cast<size_t>(text.length));
  }

  int32_t Diag(int32_t station, int32_t mode, std::string& out, int32_t* result = nullptr) {
    std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t modeState = mode;
    const int32_t r = PBCORE_GetSlaveDiag(station, &modeState, &text);
    if (result != nullptr) *result = r;
    out.assign(buffer.data(), static_cast<size_t>(text.length));
    return modeState;
  }

  int32_t WriteOutputs(int32_t station, int32_t module, int32_t format, const std::string& value) {
    std::string copy = value;
    PbcoreText text{copy.data(), static_cast<int32_t>(copy.size()), static_cast<int32_t>(copy.size())};
    return PBCORE_SetModuleIOOutStr(station, module, format, &text);
  }

  uint8_t ModuleMode() {
    uint8_t mode = 0;
    moduleRead(kPath, SIM_AREA_FIELDBUS, 0x30, &mode, 1);
    return mode;
  }

  std::string CommLog() const {
    std::ifstream in(folder / "QVM_IO.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path folder;
  void* library = nullptr;
  SIM_InjectFault_t inject = nullptr;
  SIM_SetSlaveDiagnosis_t setDiagnosis = nullptr;
  SIM_SetOperationMode_t setMode = nullptr;
  SIM_SetImageSizes_t setSizes = nullptr;
  SIM_SetSlavePresent_t setPresent = nullptr;
  SIM_ModuleRead_t moduleRead = nullptr;
  SIM_AddBusMaster_t addMaster = nullptr;
  SIM_ModuleWrite_t moduleWrite = nullptr;
};

// All records of a scan: the result of the first call, then every record.
std::vector<std::string> Scan(int32_t* count) {
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  std::vector<std::string> records;
  *count = PBCORE_GetFirstLLModuleInfo(&text);
  if (*count <= 0) return records;
  records.emplace_back(buffer.data(), static_cast<size_t>(text.length));
  int32_t position = 0;
  while ((position = PBCORE_GetNextLLModuleInfo(&text)) > 0) {
    EXPECT_EQ(position, static_cast<int32_t>(records.size()) + 1);
    records.emplace_back(buffer.data(), static_cast<size_t>(text.length));
  }
  EXPECT_EQ(text.length, 0);
  return records;
}

int32_t SetAddress(int32_t from, int32_t to, int32_t lock, const char* gsd) {
  std::string name = gsd;
  PbcoreText text{name.data(), static_cast<int32_t>(name.size()), static_cast<int32_t>(name.size())};
  return PBCORE_SetSlaveAddress(from, to, lock, &text);
}

TEST_F(MonitorSim, MasterNumberOutsideTheRangeTouchesNothing) {
  EXPECT_EQ(PBCORE_MonitorModify(1, 0), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_EQ(PBCORE_MonitorModify(0, 17), PBCORE_ERR_MASTER_NUMBER);
  EXPECT_FALSE(monitor().locksCreated);
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
}

TEST_F(MonitorSim, LeavingWithoutEnteringClosesThePathWithoutAStop) {
  ASSERT_EQ(simtest::SelectPath(), 0);
  EXPECT_EQ(PBCORE_MonitorModify(0, 1), 1);
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_EQ(CommLog().find("FB_APPL_SET_OPERATION_MODE = STOP"), std::string::npos);
  EXPECT_TRUE(monitor().locksCreated);
}

TEST_F(MonitorSim, RunsEndToEnd) {
  ASSERT_EQ(Download(), 0);
  // The module took the new database and is not started: the entry starts it,
  // which leaves it running the bus without an OPERATE mail.
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), 0);
  EXPECT_EQ(monitor().entryOperationMode.load(), 0x00FF);
  ASSERT_TRUE(WaitCycles());
  EXPECT_EQ(CommLog().find("28: FB_APPL_SET_OPERATION_MODE = OPERATE"), std::string::npos);

  std::string text;
  EXPECT_EQ(Diag(3, 0, text), 1);
  EXPECT_EQ(text, "(3) IO OK!\r\n\r\nBit 2.3: WD_On\r\nmaster address: 1\r\nident no.: 0x0b10\r\n");
  // The drive reports its device diagnosis from the bus file: a DP-V1 status block.
  EXPECT_EQ(Diag(5, 2, text), 2);
  EXPECT_EQ(text,
            "(5) Drive has diagnostic!\r\n\r\nBit 1.3: Ext_Diag\r\nBit 2.3: WD_On\r\nmaster address: 1\r\nident no.: "
            "0x0b12\r\n"
            "Status_Type (DPV1)\r\n   Status_Message\r\nSlot number : 0\r\nno further differentiation\r\n\r\n");
  EXPECT_EQ(Diag(5, 1, text), 2);

  // Outputs written come back as the echoing station's inputs.
  EXPECT_EQ(WriteOutputs(3, 1, 0, "0x12,0x34"), 1);
  EXPECT_TRUE(WaitFor([&] { return Inputs(3, 1, 0) == "0x12;0x34"; })) << Inputs(3, 1, 0);
  int32_t state = -1;
  EXPECT_EQ(Inputs(3, 1, 3, &state), "18;52");
  EXPECT_EQ(state, 1);

  // Output tags write into the module's bytes; the input tag reads them back.
  pb::Engine& e = pb::GetEngine();
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 1, "Speed@15@0@0@1@7@0@1"), 1);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 0, "Actual@15@0@0@1@7@0@1"), 1);
  std::string value = "0xBEEF";
  PbcoreText in{value.data(), 6, 6};
  EXPECT_EQ(PBCORE_SetTagDPRDataOutput(3, 1, 1, &in), 0);
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText out{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  EXPECT_TRUE(WaitFor([&] {
    return PBCORE_GetTagDPRDataInput(3, 1, 1, &state, &out) == 0 && std::string(buffer.data()) == "0xbeef";
  })) << buffer.data();
  EXPECT_EQ(PBCORE_GetTagDPRDataOutput(3, 1, 2, &state, &out), PBCORE_ERR_GENERAL);  // one output tag only
  EXPECT_EQ(PBCORE_GetTagDPRDataOutput(3, 2, 1, &state, &out), PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(Inputs(3, 1, 0), "0xBE;0xEF");

  // By address: the output image as it was written. The monitor thread
  // copies the images in turn, so the echoed inputs may arrive in a cycle
  // whose output copy was taken just before the write.
  PbcoreText dpr{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  EXPECT_TRUE(WaitFor([&] {
    return PBCORE_GetDPRAddressData(0, 2, 1, 0, &dpr) == 1 && std::string(buffer.data(), dpr.length) == "0xBE;0xEF";
  })) << std::string(buffer.data(), dpr.length);
  EXPECT_EQ(PBCORE_GetDPRAddressData(-1, 2, 1, 0, &dpr), PBCORE_ERR_OUTSIDE_IO_DATA);
  EXPECT_EQ(PBCORE_GetDPRAddressData(1000, 100, 0, 0, &dpr), PBCORE_ERR_OUTSIDE_IO_DATA);
  EXPECT_EQ(PBCORE_GetDPRAddressData(0, -4, 0, 0, &dpr), PBCORE_ERR_OUTSIDE_IO_DATA);
  std::string zeros = "1;2;3";
  PbcoreText set{zeros.data(), 5, 5};
  EXPECT_EQ(PBCORE_SetDPRAddressData(0, 2, 3, &set), 1);
  EXPECT_EQ(PBCORE_SetDPRAddressData(511, 2, 3, &set), PBCORE_ERR_OUTSIDE_IO_DATA);
  EXPECT_TRUE(WaitFor([&] { return Inputs(3, 1, 3) == "1;2"; }));

  // A diagnosis raised on the bus shows up, and goes again.
  const uint8_t channel[] = {0x81, 0x41, 0x83};
  ASSERT_EQ(setDiagnosis(kPath, 3, channel, 3), 0);
  EXPECT_TRUE(WaitFor([&] { return Diag(3, 1, text) == 2; }));
  Diag(3, 2, text);
  EXPECT_NE(text.find("02       inp   01        byte   overvoltage\r\n"), std::string::npos) << text;
  ASSERT_EQ(setDiagnosis(kPath, 3, nullptr, 0), 0);
  EXPECT_TRUE(WaitFor([&] { return Diag(3, 1, text) == 1; }));

  // A station that goes from the bus is faulty and delivers no inputs.
  ASSERT_EQ(setPresent(kPath, 6, 0), 0);
  EXPECT_TRUE(WaitFor([&] { return Diag(6, 1, text) == 0; }));
  EXPECT_EQ(Inputs(6, 1, 0, &state), "");
  EXPECT_EQ(state, 0);

  // Unconfigured stations are refused, not mistaken for the current slave.
  int32_t result = 0;
  Diag(9, 0, text, &result);
  EXPECT_EQ(result, PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(WriteOutputs(9, 1, 0, "0x01"), PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(WriteOutputs(3, 1, 0, ""), PBCORE_ERR_GENERAL);
  EXPECT_EQ(WriteOutputs(3, 7, 0, "0x01"), PBCORE_ERR_NO_ELEMENT);

  // The master started at entry goes back to STOP when monitor mode ends.
  EXPECT_EQ(PBCORE_MonitorModify(0, 1), 1);
  EXPECT_EQ(ModuleMode(), 0x40);
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_EQ(Diag(3, 0, text), 0);  // no path: -10, state fault
}

// A station that is another device (its ident number is not the one the
// project's GSD file gives) refuses its parameters: the bus view sees a
// station with diagnosis, and the process-data readers give a faulty state
// and no bytes, whatever the images hold at its addresses.
TEST_F(MonitorSim, AStationOutOfDataExchangeDeliversNoValues) {
  pb::GetEngine().gsd.GsdLibrary[1].IDENT_NUMBER = 0x0B99;
  ASSERT_EQ(Download(), 0);
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  std::string text;
  EXPECT_EQ(Diag(3, 1, text), 2);
  Diag(3, 2, text);
  EXPECT_EQ(text,
            "(3) IO not OK!\r\n\r\nBit 1.6: Prm_Fault\r\nBit 2.0: Prm_Req\r\nmaster address: ---\r\nident no.: "
            "0x0b10\r\n");
  int32_t state = -1;
  EXPECT_EQ(Inputs(3, 1, 0, &state), "");
  EXPECT_EQ(state, 0);
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText out{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  state = -1;
  EXPECT_EQ(PBCORE_GetModuleIOOutStr(3, 1, 0, &state, &out), 0);
  EXPECT_EQ(state, 0);
  // The stations that do exchange data keep their values.
  EXPECT_EQ(Inputs(6, 1, 0, &state).substr(0, 2), "0x");
  EXPECT_EQ(state, 1);
}

// A station configured inactive (SLAVE_ACTIVATE "0") is left out of the
// exchange by the master: the module never polls it, so its inputs do not
// change, and every reader answers as for a station without data exchange
// (state 0, no bytes) while its diagnosis state says why (3, configured
// inactive). The counting encoder would change its inputs every cycle.
TEST_F(MonitorSim, AStationConfiguredInactiveAnswersAlikeInEveryReader) {
  master().Slaves[2].Active = 0;
  ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_EQ(pb::AddModuleTag(pb::GetEngine(), 1, 0, "Angle@13@0@0@3@7@0@0"), 1);
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());

  std::string text;
  int32_t result = 0;
  EXPECT_EQ(Diag(6, 1, text, &result), 3);
  EXPECT_EQ(result, 1);
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText out{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  for (const int32_t format : {0, 3, 4}) {
    int32_t state = -1;
    EXPECT_EQ(Inputs(6, 1, format, &state), "") << format;
    EXPECT_EQ(state, 0) << format;
  }
  int32_t state = -1;
  EXPECT_EQ(PBCORE_GetModuleIOOutStr(6, 1, 0, &state, &out), 0);
  EXPECT_EQ(state, 0);
  state = -1;
  out.length = 0;
  EXPECT_EQ(PBCORE_GetTagDPRDataInput(6, 1, 1, &state, &out), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(out.length, 0);

  // The module leaves its input bytes alone: they read the same cycle after cycle.
  PbcoreText dpr{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  ASSERT_EQ(PBCORE_GetDPRAddressData(14, 4, 0, 0, &dpr), 1);
  const std::string before(buffer.data(), static_cast<size_t>(dpr.length));
  EXPECT_EQ(before, "0x00;0x00;0x00;0x00");
  ASSERT_TRUE(WaitCycles());
  ASSERT_EQ(PBCORE_GetDPRAddressData(14, 4, 0, 0, &dpr), 1);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(dpr.length)), before);

  // The active stations exchange data as before.
  EXPECT_EQ(Diag(3, 1, text), 1);
  EXPECT_EQ(WriteOutputs(3, 1, 0, "0x12,0x34"), 1);
  EXPECT_TRUE(WaitFor([&] { return Inputs(3, 1, 0, &state) == "0x12;0x34"; }));
  EXPECT_EQ(state, 1);
}

// A tag value its type cannot hold never reaches the module: -1, no write
// mail, and the output image keeps what it held.
TEST_F(MonitorSim, OutOfRangeTagValuesAreRefusedAndTheImageStays) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  pb::Engine& e = pb::GetEngine();
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 1, "Word@15@0@0@1@7@0@0"), 1);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 1, "Int@8@0@0@1@7@0@0"), 1);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 1, "Byte@2@0@0@0@7@0@0"), 1);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 1, "Uint@14@0@0@1@7@0@0"), 1);
  ASSERT_EQ(pb::AddModuleTag(e, 1, 1, "Bool@1@0@0@0@0@0@0"), 1);
  auto writeTag = [](int32_t tagNo, std::string value) {
    PbcoreText in{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size())};
    return PBCORE_SetTagDPRDataOutput(3, 1, tagNo, &in);
  };
  auto outputs = [] {
    std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText dpr{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    return PBCORE_GetDPRAddressData(0, 2, 1, 0, &dpr) == 1 ? std::string(buffer.data(), dpr.length) : "error";
  };
  auto writeMails = [&] {
    const std::string log = CommLog();
    size_t n = 0;
    for (size_t at = log.find("EXTMEMCMD_WR_IO_OUT"); at != std::string::npos;
         at = log.find("EXTMEMCMD_WR_IO_OUT", at + 1))
      ++n;
    return n;
  };
  // The cycle count moves while the module answers.
  int32_t cycle = -1;
  ASSERT_EQ(PBCORE_GetMonitorCycle(&cycle), 1);
  EXPECT_GT(cycle, 0);
  ASSERT_EQ(writeTag(1, "0x1234"), 0);
  ASSERT_TRUE(WaitFor([&] { return outputs() == "0x34;0x12"; })) << outputs();
  int32_t later = -1;
  ASSERT_TRUE(WaitFor([&] { return PBCORE_GetMonitorCycle(&later) == 1 && later > cycle; }));
  const size_t mailsBefore = writeMails();
  ASSERT_GT(mailsBefore, 0u);

  const struct {
    int32_t tagNo;
    const char* text;
  } refused[] = {{1, "70000"}, {1, "-5"}, {2, "40000"}, {3, "256"}, {4, "0x1FFFF"}, {5, "2"}, {5, "on"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(writeTag(c.tagNo, c.text), PBCORE_ERR_GENERAL);
  }
  ASSERT_TRUE(WaitCycles());
  EXPECT_EQ(outputs(), "0x34;0x12");
  EXPECT_EQ(writeMails(), mailsBefore);
}

TEST_F(MonitorSim, EnteringAStoppedModuleSwitchesItToOperateAndLeavingStopsIt) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_EQ(PBCORE_MonitorModify(0, 1), 1);
  ASSERT_EQ(ModuleMode(), 0x40);
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), 0);
  EXPECT_EQ(monitor().entryOperationMode.load(), 0x4000);
  EXPECT_EQ(ModuleMode(), 0xC0);
  EXPECT_NE(CommLog().find("28: FB_APPL_SET_OPERATION_MODE = OPERATE"), std::string::npos);
  // Entering again while the thread runs ends the running thread first; the
  // path is open already, so the result is 1.
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), 1);
  EXPECT_EQ(monitor().entryOperationMode.load(), 0xC000);
  ASSERT_TRUE(WaitCycles());
  // The master was running at that entry: leaving keeps it running.
  EXPECT_EQ(PBCORE_MonitorModify(0, 1), 1);
  EXPECT_EQ(ModuleMode(), 0xC0);
}

TEST_F(MonitorSim, KeepOperationModeSendsNoModeMails) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_EQ(PBCORE_MonitorModify(0, 1), 1);
  // Mode 3: the stopped master stays stopped; every station reads as faulty.
  EXPECT_EQ(PBCORE_MonitorModify(3, 1), 0);
  std::string text;
  EXPECT_TRUE(WaitFor([&] { return Diag(3, 0, text) == 0 && !text.empty(); }));
  EXPECT_EQ(text, "(3) IO not OK!\r\n\r\nMaster is not in operation mode\r\n");
  EXPECT_EQ(ModuleMode(), 0x40);
  // Mode 2: no STOP even though the master was stopped at entry.
  ASSERT_EQ(setMode(kPath, 0xC0), 0);
  EXPECT_EQ(PBCORE_MonitorModify(2, 1), 1);
  EXPECT_EQ(ModuleMode(), 0xC0);
}

TEST_F(MonitorSim, ClearModeKeepsTheDiagnosisListAndReadsEveryStationAgainAfterwards) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  ASSERT_EQ(setMode(kPath, 0x80), 0);
  std::string text;
  EXPECT_TRUE(WaitFor([&] { return pb::online::ReadMonitorSummary(pb::GetEngine()).MasterState == 2; }));
  EXPECT_EQ(Diag(3, 0, text), 1);
  EXPECT_EQ(text.find("(3) IO OK!\r\n\r\nMaster is in CLEAR mode\r\n"), 0u) << text;
  EXPECT_EQ(Diag(5, 1, text), 2);
  ASSERT_EQ(setMode(kPath, 0xC0), 0);
  EXPECT_TRUE(WaitFor([&] { return pb::online::ReadMonitorSummary(pb::GetEngine()).MasterState == 0; }));
}

TEST_F(MonitorSim, ChecksumMismatchRecommendsADownloadAndClosesThePath) {
  ASSERT_EQ(Download(), 0);
  master().Slaves[0].GlobalModule.m_FinalUserPrmData[2] = 0x77;
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), PBCORE_ERR_CHECKSUM);
  EXPECT_EQ(simtest::LastExtError().text, "Checksum error -> download strongly recommended");
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_FALSE(monitor().threadActive);
}

TEST_F(MonitorSim, ModuleWithoutDatabaseGivesChecksumErrorWithThePathOpen) {
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), PBCORE_ERR_CHECKSUM);
  EXPECT_NE(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_FALSE(monitor().threadActive);
}

TEST_F(MonitorSim, ImagesBeyondTheModuleAreReportedAndReadAsFarAsTheyGo) {
  // 600 more input bytes in use: three pieces of 256, 256 and 88 each cycle.
  for (int i = 0; i < 600; ++i) master().InputMap.cells[static_cast<size_t>(i)] = 0;
  master().Adressing_Size_Inp = 1024;
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  ASSERT_EQ(PBCORE_MonitorModify(0, 1), 1);
  const std::string log = CommLog();
  EXPECT_NE(log.find("aiExtended[0..7] = 0x0100,0x0100,"), std::string::npos);
  EXPECT_NE(log.find("aiExtended[0..7] = 0x0200,0x0058,"), std::string::npos);

  // A module with 16-byte areas holds less than the 600 bytes in use.
  ASSERT_EQ(setSizes(kPath, 16, 16), 0);
  EXPECT_EQ(PBCORE_MonitorModify(1, 1), PBCORE_ERR_OUTSIDE_IO_DATA);
  EXPECT_TRUE(WaitFor([] { return pb::online::ReadMonitorSummary(pb::GetEngine()).FirstCycleDone == 1; }));
  EXPECT_EQ(Inputs(6, 1, 0), "error -17");  // the encoder's bytes 14..17 lie beyond
  EXPECT_NE(Inputs(3, 1, 0), "error -17");
}

TEST_F(MonitorSim, LinkFailureInTheThreadEndsItCleanly) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  const SimFault fault{SIM_FAULT_STATUS, 1, 0x1001, kPath, "QVS_ReceiveMail"};
  ASSERT_EQ(inject(&fault), 0);
  EXPECT_TRUE(WaitFor([&] { return monitor().monitorStatus != 0; }));
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard lock(monitor().onlineMutex);
    return !monitor().threadActive;
  }));
  EXPECT_EQ(monitor().monitorStatus.load(), 0x1001u);
  EXPECT_NE(pb::GetEngine().online.openPath.load(), nullptr);
  // Requests that need the mail lock are refused; the diagnosis reports the failure.
  EXPECT_EQ(WriteOutputs(3, 1, 0, "0x01"), PBCORE_ERR_GENERAL);
  int32_t count = 0;
  EXPECT_TRUE(Scan(&count).empty());
  EXPECT_EQ(count, PBCORE_ERR_GENERAL);
  EXPECT_EQ(SetAddress(4, 9, 0, "ZEP0B11.GSD"), PBCORE_ERR_GENERAL);
  std::string text;
  int32_t result = 0;
  EXPECT_EQ(Diag(3, 0, text, &result), 0);
  EXPECT_EQ(result, PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(simtest::LastExtError().status, 0x1001);
  EXPECT_EQ(PBCORE_MonitorModify(0, 1), 1);
  EXPECT_EQ(pb::GetEngine().online.openPath.load(), nullptr);
}

TEST_F(MonitorSim, ScanListsMastersAndSlavesWhileTheMonitorWaits) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_EQ(addMaster(kPath, 2, 0x0C01), 0);
  int32_t count = 0;
  std::vector<std::string> records = Scan(&count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(records,
            (std::vector<std::string>{"1@Master@0x18F0@254", "2@Master@0x0C01@254", "3@Slave@0x0B10@2@2@254",
                                      "4@Slave@0x0B11@@@254", "5@Slave@0x0B12@12@12@254", "6@Slave@0x0B13@4@0@254"}));
  // The scan does not disturb the monitor.
  EXPECT_TRUE(WaitCycles());
  EXPECT_NE(CommLog().find("34: FB_APPL_GET_LIVE_LIST"), std::string::npos);
}

TEST_F(MonitorSim, SlaveAddressIsSetOrRefusedByTheBus) {
  EXPECT_EQ(SetAddress(4, 9, 0, "ZEP0B11.GSD"), PBCORE_ERR_NO_PATH);
  ASSERT_EQ(simtest::SelectPath(), 0);
  EXPECT_EQ(SetAddress(4, 9, 0, "NOTHERE.GSD"), PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(SetAddress(20, 9, 0, "ZEP0B11.GSD"), 9);  // nobody answers at 20
  EXPECT_EQ(SetAddress(4, 9, 0, "ZEP0B10.GSD"), 15);  // another device
  EXPECT_EQ(SetAddress(4, 3, 0, "ZEP0B11.GSD"), 3);   // 3 is taken
  EXPECT_EQ(SetAddress(4, 9, 1, "ZEP0B11.GSD"), 1);
  EXPECT_EQ(SetAddress(9, 10, 0, "ZEP0B11.GSD"), 2);  // locked against a further change
  int32_t count = 0;
  const std::vector<std::string> records = Scan(&count);
  ASSERT_EQ(count, 4);                            // no database: no master of our own in the list
  EXPECT_EQ(records[3], "9@Slave@------@@@254");  // an unstarted module reads no diagnosis
  EXPECT_NE(CommLog().find("37: FB_APPL_SET_SLAVE_ADDRESS"), std::string::npos);
  // A bus where nobody answers.
  for (int32_t station : {3, 5, 6, 9}) ASSERT_EQ(setPresent(kPath, station, 0), 0);
  EXPECT_TRUE(Scan(&count).empty());
  EXPECT_EQ(count, 0);
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 'x');
  PbcoreText next{buffer.data(), 5, PBCORE_TEXT_CAPACITY};
  EXPECT_EQ(PBCORE_GetNextLLModuleInfo(&next), 0);
  EXPECT_EQ(next.length, 0);
}

int32_t Dpv1(bool write, int32_t station, int32_t slot, int32_t index, int32_t length, std::string& text) {
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  std::copy(text.begin(), text.end(), buffer.begin());
  PbcoreText t{buffer.data(), static_cast<int32_t>(text.size()), PBCORE_TEXT_CAPACITY};
  const int32_t r = write ? PBCORE_DPV1WriteData(station, slot, index, length, &t)
                          : PBCORE_DPV1ReadData(station, slot, index, length, &t);
  text.assign(buffer.data(), static_cast<size_t>(t.length));
  return r;
}

TEST_F(MonitorSim, Dpv1RecordsAreWrittenAndReadWithAReasonForEveryRefusal) {
  ASSERT_EQ(Download(), 0);
  std::string text;
  EXPECT_EQ(Dpv1(false, 5, 1, 2, 4, text), PBCORE_ERR_GENERAL);  // outside monitor mode
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  text = "0x11;0x22";
  EXPECT_EQ(Dpv1(true, 5, 1, 2, 4, text), 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Dpv1(false, 5, 1, 2, 4, text), 1);
  EXPECT_EQ(text, "0x11;0x22;0x00;0x00");  // missing values were sent as zeros
  // A text without a value sends nothing: no zeros the user never typed.
  const auto writes = [this] {
    const std::string log = CommLog();
    size_t count = 0;
    for (size_t at = log.find("FB_APPL_MSAC1_WRITE"); at != std::string::npos;
         at = log.find("FB_APPL_MSAC1_WRITE", at + 1))
      ++count;
    return count;
  };
  const size_t written = writes();
  ASSERT_GT(written, 0u);
  for (const char* empty : {"", " ", ";", " ; ,\t"}) {
    text = empty;
    EXPECT_EQ(Dpv1(true, 5, 1, 2, 4, text), PBCORE_ERR_GENERAL) << '"' << empty << '"';
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(writes(), written);
  EXPECT_EQ(Dpv1(false, 5, 1, 2, 4, text), 1);
  EXPECT_EQ(text, "0x11;0x22;0x00;0x00");
  const std::pair<std::vector<int32_t>, const char*> refusals[] = {
      {{5, 1, 3, 4}, "Access error : invalid Index"},
      {{5, 70, 2, 4}, "Access error : invalid Slot"},
      {{5, 1, 2, 0}, "Length out-of-range  "},
      {{3, 1, 2, 4}, "Slave does not support DPV1"},
  };
  for (const auto& [args, expected] : refusals) {
    text.clear();
    EXPECT_EQ(Dpv1(false, args[0], args[1], args[2], args[3], text), PBCORE_ERR_COMMUNICATION);
    EXPECT_EQ(text, expected);
  }
  ASSERT_EQ(setPresent(kPath, 5, 0), 0);
  EXPECT_EQ(Dpv1(false, 5, 1, 2, 4, text), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(text, "R/W Error: Slave does not respond (0x002F)");
  EXPECT_EQ(Dpv1(false, 9, 1, 2, 4, text), PBCORE_ERR_NO_ELEMENT);  // not configured
  EXPECT_NE(pb::GetEngine().online.openPath.load(), nullptr);
  EXPECT_NE(CommLog().find("39: FB_APPL_MSAC1_WRITE"), std::string::npos);
  EXPECT_EQ(PBCORE_DPV1Start(), 0);
  EXPECT_EQ(PBCORE_DPV1Stop(), 0);
}

TEST_F(MonitorSim, ModuleIdentityComesFromTheControlArea) {
  ASSERT_EQ(simtest::SelectPath(), 0);
  const std::pair<int32_t, const char*> cases[] = {
      {0, "01.05"},          {1, "02.10"}, {2, "01.00"},   {3, "00A10001"}, {4, "Zephrin Automation"},
      {5, "PROFIBUS DP-V1"}, {6, "03.02"}, {7, "Ferrix-M"}};
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  for (const auto& [id, expected] : cases) {
    PbcoreText info{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    EXPECT_EQ(PBCORE_GetModuleSpecVerInfo(id, &info), 1);
    EXPECT_EQ(std::string(buffer.data(), info.length), expected) << id;
  }
  PbcoreText info{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  EXPECT_EQ(PBCORE_GetModuleSpecVerInfo(8, &info), PBCORE_ERR_GENERAL);
}

TEST_F(MonitorSim, TextAnswersKeepToTheCallersRoom) {
  for (int i = 0; i < 1000; ++i) master().InputMap.cells[static_cast<size_t>(i)] = 0;
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 8, 'z');
  PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
  // 1000 bytes in binary need 8999 characters.
  EXPECT_EQ(PBCORE_GetDPRAddressData(0, 1000, 0, 1, &text), 1);
  EXPECT_EQ(text.length, PBCORE_TEXT_CAPACITY);
  EXPECT_EQ(buffer[PBCORE_TEXT_CAPACITY], '\0');
  EXPECT_EQ(buffer[PBCORE_TEXT_CAPACITY + 1], 'z');
}

// Where the reference puts each byte of a value, in its own words: 0x11223344
// in byte orders 0 to 3 (32 bits: DATE, TOD, ...), and a DT's
// 0x1122334455667788, Intel in 0 and reversed in every other. 0x11 is the
// most significant byte.
const std::array<std::vector<uint8_t>, 4> kHeld32 = {
    {{0x44, 0x33, 0x22, 0x11}, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}, {0x33, 0x44, 0x11, 0x22}}};
const std::vector<uint8_t> kDtIntel = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
const std::vector<uint8_t> kDtReversed = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const std::array<std::vector<uint8_t>, 4> kHeldDt = {kDtIntel, kDtReversed, kDtReversed, kDtReversed};

// The bytes `v` takes in each order: each place holds v's byte of the
// significance the reference's byte there has.
std::array<std::vector<uint8_t>, 4> PlacedInEachOrder(uint64_t v, const std::array<std::vector<uint8_t>, 4>& held) {
  std::array<std::vector<uint8_t>, 4> orders;
  for (size_t order = 0; order < 4; ++order)
    for (const uint8_t h : held[order])
      orders[order].push_back(static_cast<uint8_t>(v >> (8 * (held[order].size() - (h >> 4)))));
  return orders;
}

// Every tag type in every byte order, against the module's own bytes: a
// value written into an output tag lands in the module's output area in the
// order of its format and reads back as written; the same bytes put into the
// module's input area read as the same value through an input tag. The
// drive's first module (8 bytes each way, from address 2) holds them; its
// station keeps its inputs as they are put.
//   32 bits: 0 Intel, 1 Motorola, 2 the 16-bit halves exchanged, 3 the bytes
//   swapped within each half. 16 bits (TIME too), one half: 0 and 2 Intel,
//   1 and 3 Motorola. 8 bits, BOOL and STRING: as they are. DT: 0 Intel,
//   else the eight bytes reversed.
TEST_F(MonitorSim, EveryTagTypeInEveryByteOrderReadsBackAsWrittenAndHoldsItsOrdersBytes) {
  ASSERT_NE(moduleWrite, nullptr);
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  constexpr int32_t kStation = 5, kModule = 1, kAddress = 2, kBytes = 8;
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* type;
    uint32_t index;
    int32_t lastByte, lastBit;
    const char* written;  // the text written
    const char* read;     // the text it reads as
    std::array<Bytes, 4> orders;
  };
  const Bytes dtIntel = {0x00, 0x45, 0x30, 0x12, 0x17, 0x05, 0x24, 0x20};
  const Bytes dtOther = {0x20, 0x24, 0x05, 0x17, 0x12, 0x30, 0x45, 0x00};
  const Bytes hi = {'H', 'i', 0, 0, 0, 0, 0, 0};
  const std::vector<Case> cases = {
      {"BOOL", 1, 0, 0, "true", "TRUE", {Bytes{0x01}, Bytes{0x01}, Bytes{0x01}, Bytes{0x01}}},
      {"BYTE", 2, 0, 7, "0xab", "0xab", {Bytes{0xAB}, Bytes{0xAB}, Bytes{0xAB}, Bytes{0xAB}}},
      {"EBOOL", 7, 0, 7, "0x5a", "0x5a", {Bytes{0x5A}, Bytes{0x5A}, Bytes{0x5A}, Bytes{0x5A}}},
      {"INT", 8, 1, 7, "-292", "-292", {Bytes{0xDC, 0xFE}, {0xFE, 0xDC}, {0xDC, 0xFE}, {0xFE, 0xDC}}},
      {"UINT", 14, 1, 7, "4660", "4660", {Bytes{0x34, 0x12}, {0x12, 0x34}, {0x34, 0x12}, {0x12, 0x34}}},
      {"WORD", 15, 1, 7, "0x1234", "0x1234", {Bytes{0x34, 0x12}, {0x12, 0x34}, {0x34, 0x12}, {0x12, 0x34}}},
      {"DINT",
       4,
       3,
       7,
       "16909060",  // 0x01020304
       "16909060",
       {Bytes{0x04, 0x03, 0x02, 0x01}, {0x01, 0x02, 0x03, 0x04}, {0x02, 0x01, 0x04, 0x03}, {0x03, 0x04, 0x01, 0x02}}},
      {"DWORD",
       6,
       3,
       7,
       "0xa1b2c3d4",
       "0xa1b2c3d4",
       {Bytes{0xD4, 0xC3, 0xB2, 0xA1}, {0xA1, 0xB2, 0xC3, 0xD4}, {0xB2, 0xA1, 0xD4, 0xC3}, {0xC3, 0xD4, 0xA1, 0xB2}}},
      // A TIME tag holds 16 bits.
      {"TIME", 11, 1, 7, "43981", "43981", {Bytes{0xCD, 0xAB}, {0xAB, 0xCD}, {0xCD, 0xAB}, {0xAB, 0xCD}}},
      {"UDINT",
       13,
       3,
       7,
       "4023233417",  // 0xEFCDAB89
       "4023233417",
       {Bytes{0x89, 0xAB, 0xCD, 0xEF}, {0xEF, 0xCD, 0xAB, 0x89}, {0xCD, 0xEF, 0x89, 0xAB}, {0xAB, 0x89, 0xEF, 0xCD}}},
      {"DATE",
       3,
       3,
       7,
       "2024-05-17",
       "2024-05-17",
       {Bytes{0x17, 0x05, 0x24, 0x20}, {0x20, 0x24, 0x05, 0x17}, {0x24, 0x20, 0x17, 0x05}, {0x05, 0x17, 0x20, 0x24}}},
      {"TOD",
       12,
       3,
       7,
       "12:30:45",
       "12:30:45",
       {Bytes{0x00, 0x45, 0x30, 0x12}, {0x12, 0x30, 0x45, 0x00}, {0x30, 0x12, 0x00, 0x45}, {0x45, 0x00, 0x12, 0x30}}},
      {"REAL",
       9,
       3,
       7,
       "-98.7654",  // 0xC2C587E3
       "  -98.7654",
       {Bytes{0xE3, 0x87, 0xC5, 0xC2}, {0xC2, 0xC5, 0x87, 0xE3}, {0xC5, 0xC2, 0xE3, 0x87}, {0x87, 0xE3, 0xC2, 0xC5}}},
      {"DT", 5, 7, 7, "2024-05-17-12:30:45", "2024-05-17-12:30:45", {dtIntel, dtOther, dtOther, dtOther}},
      // Their top bytes taken, the bytes placed as the reference places
      // 0x11223344 and a DT's 0x1122334455667788 (a day and a time there are).
      {"TOD", 12, 3, 7, "11:22:33", "11:22:33", PlacedInEachOrder(0x11223300, kHeld32)},
      {"DT", 5, 7, 7, "1987-06-25-13:24:57", "1987-06-25-13:24:57", PlacedInEachOrder(0x1987062513245700, kHeldDt)},
      {"STRING", 10, 7, 7, "Hi", "Hi", {hi, hi, hi, hi}},
  };

  pb::Engine& e = pb::GetEngine();
  ASSERT_GE(PBCORE_SetActiveSlave(1, kStation), 0);
  // One tag of each case and order each way, numbered in this order.
  for (size_t caseNo = 0; caseNo < cases.size(); ++caseNo)
    for (int order = 0; order < 4; ++order)
      for (const int32_t direction : {0, 1}) {
        const Case& c = cases[caseNo];
        const std::string text = std::string(direction == 0 ? "I" : "O") + c.type + std::to_string(caseNo) + "_" +
                                 std::to_string(order) + "@" + std::to_string(c.index) + "@0@0@" +
                                 std::to_string(c.lastByte) + "@" + std::to_string(c.lastBit) + "@0@" +
                                 std::to_string(order);
        ASSERT_EQ(pb::AddModuleTag(e, kModule, direction, text), 1) << text << ": " << e.error.Snapshot().lastErrorText;
      }

  const auto padded = [](Bytes bytes) {
    bytes.resize(kBytes, 0);
    return bytes;
  };
  const auto decimal = [](const Bytes& bytes) {
    std::string text;
    for (const uint8_t b : bytes) text += (text.empty() ? "" : ";") + std::to_string(b);
    return text;
  };
  // The module's own output bytes, and those of the engine's output image.
  const auto moduleOutputs = [&] {
    Bytes bytes(kBytes, 0xEE);
    EXPECT_EQ(moduleRead(kPath, SIM_AREA_OUTPUT, kAddress, bytes.data(), kBytes), 0);
    return bytes;
  };
  const auto imageOutputs = [] {
    std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t state = -1;
    const int32_t n = PBCORE_GetModuleIOOutStr(kStation, kModule, 3, &state, &text);
    return n < 0 ? "error " + std::to_string(n) : std::string(buffer.data(), static_cast<size_t>(text.length));
  };
  const auto tagText = [](int32_t tagNo, bool output) {
    std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t state = -1;
    const int32_t r = output ? PBCORE_GetTagDPRDataOutput(kStation, kModule, tagNo, &state, &text)
                             : PBCORE_GetTagDPRDataInput(kStation, kModule, tagNo, &state, &text);
    return r != 0 ? "error " + std::to_string(r) : std::string(buffer.data(), static_cast<size_t>(text.length));
  };
  const Bytes zeros(kBytes, 0);

  int32_t tagNo = 0;
  for (const Case& c : cases) {
    for (int order = 0; order < 4; ++order) {
      ++tagNo;
      SCOPED_TRACE(testing::Message() << c.type << " in byte order " << order);
      const Bytes expected = padded(c.orders[static_cast<size_t>(order)]);

      // Written: the module's output area holds the order's bytes, and the
      // tag reads the value back.
      ASSERT_EQ(WriteOutputs(kStation, kModule, 3, decimal(zeros)), 1);
      // Cleared in the module and in the engine's image, which the tag's
      // neighbours are taken from.
      ASSERT_TRUE(WaitFor([&] { return moduleOutputs() == zeros && imageOutputs() == decimal(zeros); }))
          << decimal(moduleOutputs()) << " / " << imageOutputs();
      std::string value = c.written;
      PbcoreText in{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size())};
      ASSERT_EQ(PBCORE_SetTagDPRDataOutput(kStation, kModule, tagNo, &in), 0)
          << pb::GetEngine().error.Snapshot().lastErrorText;
      // The image's bytes reached the module.
      ASSERT_TRUE(WaitFor([&] { return moduleOutputs() != zeros && decimal(moduleOutputs()) == imageOutputs(); }))
          << decimal(moduleOutputs()) << " / " << imageOutputs();
      EXPECT_EQ(decimal(moduleOutputs()), decimal(expected));
      EXPECT_EQ(tagText(tagNo, true), c.read);

      // Read: the same bytes in the module's input area read as the value.
      ASSERT_EQ(moduleWrite(kPath, SIM_AREA_INPUT, kAddress, expected.data(), kBytes), 0);
      ASSERT_TRUE(WaitFor([&] { return Inputs(kStation, kModule, 3) == decimal(expected); }))
          << Inputs(kStation, kModule, 3);
      EXPECT_EQ(tagText(tagNo, false), c.read);
    }
  }

  // A number is no TOD or DT text: refused with its reason, and nothing
  // reaches the module (it keeps the last row's bytes), where it was once
  // taken short of its first byte and answered 0.
  const Bytes last = moduleOutputs();
  const std::string lastImage = imageOutputs();
  const std::pair<const char*, std::string> refused[] = {
      {"TOD", "0x11223344"}, {"DT", "0x1122334455667788"}, {"TOD", "24:00"}};
  for (const auto& [type, written] : refused) {
    SCOPED_TRACE(written);
    int32_t tagNo = 0;  // the type's first tag, byte order 0
    for (size_t caseNo = 0; caseNo < cases.size() && tagNo == 0; ++caseNo)
      if (std::string(cases[caseNo].type) == type) tagNo = static_cast<int32_t>(caseNo) * 4 + 1;
    std::string value = written;
    PbcoreText in{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size())};
    EXPECT_EQ(PBCORE_SetTagDPRDataOutput(kStation, kModule, tagNo, &in), PBCORE_ERR_GENERAL);
    EXPECT_NE(pb::GetEngine().error.Snapshot().lastErrorText.find("\"" + written + "\" is no " + type + " value"),
              std::string::npos)
        << pb::GetEngine().error.Snapshot().lastErrorText;
    EXPECT_EQ(imageOutputs(), lastImage);
  }
  ASSERT_TRUE(WaitCycles());
  EXPECT_EQ(moduleOutputs(), last);
}

// A tag written reads back at once, and the next tag written on the same
// module keeps it: each write starts from the bytes written before, not from
// the copy the monitor cycle read from the module before that write.
TEST_F(MonitorSim, TagsWrittenOneAfterAnotherKeepEachOthersBytes) {
  ASSERT_EQ(Download(), 0);
  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  ASSERT_TRUE(WaitCycles());
  pb::Engine& e = pb::GetEngine();
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  for (int byte = 0; byte < 8; ++byte)
    ASSERT_EQ(pb::AddModuleTag(
                  e, 1, 1,
                  "B" + std::to_string(byte) + "@2@" + std::to_string(byte) + "@0@" + std::to_string(byte) + "@7@0@0"),
              1);
  const auto write = [](int32_t tagNo, std::string value) {
    PbcoreText in{value.data(), static_cast<int32_t>(value.size()), static_cast<int32_t>(value.size())};
    return PBCORE_SetTagDPRDataOutput(5, 1, tagNo, &in);
  };
  const auto read = [](int32_t tagNo) {
    std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
    PbcoreText text{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    int32_t state = -1;
    return PBCORE_GetTagDPRDataOutput(5, 1, tagNo, &state, &text) == 0 ? std::string(buffer.data()) : "error";
  };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    for (int32_t tagNo = 1; tagNo <= 8; ++tagNo) {
      const std::string value = "0x" + std::to_string(round) + std::to_string(tagNo);
      ASSERT_EQ(write(tagNo, value), 0);
      EXPECT_EQ(read(tagNo), value);
    }
    std::array<uint8_t, 8> module{};
    ASSERT_EQ(moduleRead(kPath, SIM_AREA_OUTPUT, 2, module.data(), 8), 0);
    for (int32_t tagNo = 1; tagNo <= 8; ++tagNo) {
      EXPECT_EQ(module[static_cast<size_t>(tagNo - 1)], round * 16 + tagNo) << tagNo;
      EXPECT_EQ(read(tagNo), "0x" + std::to_string(round) + std::to_string(tagNo));
    }
  }
}

}  // namespace
