// Two master systems on two paths, each with a simulated module of its own:
// whatever was opened before, a master system's requests reach its own module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "OnlineFixture.h"
#include "model/ConfigDatabase.h"
#include "model/Tags.h"
#include "online/Download.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "pbcore.h"
#include "sim/SimSupport.h"
#include "sim/TwoPathsFixture.h"
#include "simcontrol.h"
#include "state/Setup.h"

namespace {

using simtest::kModeOperate;
using simtest::kPathOf;
using simtest::kSerialOf;
using simtest::SameDatabase;
using simtest::StationFile;
using simtest::TwoPaths;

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

class RequestAfterOpening : public TwoPaths,
                            public ::testing::WithParamInterface<std::tuple<Before, Request, int32_t>> {
 protected:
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
};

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

// The issue's road, step by step: the path selection of master system 1 left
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

// ---------------------------------------------------------------------------
// The calls that act on a station by its address open no path: they take the
// current master system's stations over the path that is open. Over another
// master system's path they would write a plant's outputs to another plant,
// readdress another bus's station, or show another module's values under this
// master system's names: they are refused, and nothing is sent. So are the
// module's own requests that open no path, which would restart or judge
// another master system's module.

enum class StationCall {
  SetModuleOutputs,   // PBCORE_SetModuleIOOutStr
  SetTagOutput,       // PBCORE_SetTagDPRDataOutput
  SetAddressOutputs,  // PBCORE_SetDPRAddressData
  ModuleInputs,       // PBCORE_GetModuleIOInStr
  ModuleOutputs,      // PBCORE_GetModuleIOOutStr
  TagInput,           // PBCORE_GetTagDPRDataInput
  TagOutput,          // PBCORE_GetTagDPRDataOutput
  AddressInputs,      // PBCORE_GetDPRAddressData
  Diagnosis,          // PBCORE_GetSlaveDiag
  Dpv1Read,           // PBCORE_DPV1ReadData
  Dpv1Write,          // PBCORE_DPV1WriteData
  LiveList,           // PBCORE_GetFirstLLModuleInfo
  SetSlaveAddress,    // PBCORE_SetSlaveAddress
  ConfigData,         // PBCORE_GetConfigData
  MasterInitialized,  // PBCORE_IsMasterInitialized
  RestartMaster,      // PBCORE_RestartMaster
};

// Whose path is open when the call is made for master system n.
enum class OpenFor {
  OtherSelected,   // the other's path selection, nothing running over it
  OtherMonitored,  // the other's monitor mode, running
  Own,             // n's own path: its monitor mode, running (for the
                   // configuration data, which only the network scan reads,
                   // and the module's own requests, its path selection, as
                   // the scan and the start-up open it)
};

// The calls made over n's own path selected rather than monitored.
bool OwnPathSelected(StationCall c) {
  return c == StationCall::ConfigData || c == StationCall::MasterInitialized || c == StationCall::RestartMaster;
}

const char* Name(StationCall c) {
  switch (c) {
    case StationCall::SetModuleOutputs:
      return "SetModuleOutputs";
    case StationCall::SetTagOutput:
      return "SetTagOutput";
    case StationCall::SetAddressOutputs:
      return "SetAddressOutputs";
    case StationCall::ModuleInputs:
      return "ModuleInputs";
    case StationCall::ModuleOutputs:
      return "ModuleOutputs";
    case StationCall::TagInput:
      return "TagInput";
    case StationCall::TagOutput:
      return "TagOutput";
    case StationCall::AddressInputs:
      return "AddressInputs";
    case StationCall::Diagnosis:
      return "Diagnosis";
    case StationCall::Dpv1Read:
      return "Dpv1Read";
    case StationCall::Dpv1Write:
      return "Dpv1Write";
    case StationCall::LiveList:
      return "LiveList";
    case StationCall::SetSlaveAddress:
      return "SetSlaveAddress";
    case StationCall::ConfigData:
      return "ConfigData";
    case StationCall::MasterInitialized:
      return "MasterInitialized";
    case StationCall::RestartMaster:
      return "RestartMaster";
  }
  return "?";
}

const char* Name(OpenFor o) {
  switch (o) {
    case OpenFor::OtherSelected:
      return "OtherSelected";
    case OpenFor::OtherMonitored:
      return "OtherMonitored";
    case OpenFor::Own:
      return "Own";
  }
  return "?";
}

// A master system's station as both simulated buses hold it (the demo bus):
// an echoing station whose inputs come back from its outputs.
struct BusStation {
  int32_t address;
  const char* gsd;
  uint16_t ident;
  std::vector<uint8_t> cfg;
  uint8_t marker;  // what its master module's outputs hold before the call
};

const BusStation kStationOf[3] = {
    {},
    {3, "slave.gsd", 0x0B10, {0x11, 0x21}, 0x11},
    {4, "slave2.gsd", 0x0B11, {0x11, 0x21, 0x51}, 0x22},
};

// The titles of the mails these calls send, as the communication log names
// them; the monitor thread's own mails have others.
constexpr const char* kStationCallTitles[] = {
    "34: FB_APPL_GET_LIVE_LIST",     "35: FB_APPL_GET_SLAVE_DIAG",    "36: FB_APPL_GET_SLAVE_CONFIG",
    "37: FB_APPL_SET_SLAVE_ADDRESS", "38: EXTMEMCMD_WR_IO_OUT",       "39: FB_APPL_MSAC1",
    "48: FB_APPL_GET_MASTER_DIAG",   "25: FB_APPL_GET_DATABASE_INFO", "47: FB_APPL_GET_MASTER_DIAG",
};

// A text handed to the engine and the answer it writes back.
struct CallText {
  explicit CallText(const std::string& text = std::string()) { Put(text); }
  CallText(const CallText&) = delete;
  CallText& operator=(const CallText&) = delete;
  void Put(const std::string& text) {
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy(text.begin(), text.end(), buffer.begin());
    pb = PbcoreText{buffer.data(), static_cast<int32_t>(text.size()), PBCORE_TEXT_CAPACITY};
  }
  std::string Answer() const { return std::string(buffer.data(), static_cast<size_t>(std::max(pb.length, 0))); }
  std::vector<char> buffer = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText pb{};
};

// A byte as the engine's hexadecimal texts show it.
std::string ByteText(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

class StationCallsOverPaths : public TwoPaths,
                              public ::testing::WithParamInterface<std::tuple<StationCall, OpenFor, int32_t>> {
 protected:
  void SetUp() override {
    TwoPaths::SetUp();
    if (HasFatalFailure()) return;
    // Each module's outputs hold a byte of their own, so that a value read
    // tells which module it came from.
    for (int32_t n : {1, 2}) {
      const std::vector<uint8_t> marker(16, kStationOf[n].marker);
      ASSERT_EQ(modules[n]->write(kPathOf[n], SIM_AREA_OUTPUT, 0, marker.data(), 16), 0);
      ASSERT_GE(PBCORE_SetActiveSlave(n, kStationOf[n].address), 0);
      ASSERT_EQ(pb::AddModuleTag(pb::GetEngine(), 1, 1, "Out@2@0@0@0@7@0@0"), 1);
      ASSERT_EQ(pb::AddModuleTag(pb::GetEngine(), 1, 0, "In@2@0@0@0@7@0@0"), 1);
    }
  }

  // Master system 1 has station 3 and master system 2 station 4, each with
  // one module whose bytes start at image address 0: the same addresses on
  // either module.
  void BuildMasterSystems(pb::Engine& e) override {
    e.gsd.GsdLibrary.push_back(fake::MasterGsd());
    for (int32_t n : {1, 2}) {
      const BusStation& station = kStationOf[n];
      e.gsd.GsdLibrary.push_back(StationFile(station.gsd, station.ident));
      pb::MasterRecord& m = MasterSystem(n);
      m.Name = "Master" + std::to_string(n);
      m.PB_Name = "Bus " + std::to_string(n);
      m.GSDFileName = "master.gsd";
      m.Block.StationAddress = static_cast<uint32_t>(n);
      m.Adressing_Size_Inp = 512;
      m.Adressing_Size_Outp = 512;
      m.lPathId = kPathOf[n];
      m.SerialNumber = static_cast<int32_t>(kSerialOf[n]);
      m.SNRValid = 1;
      pb::SlaveRecord s = fake::Slave(static_cast<uint32_t>(station.address), {fake::Module(station.cfg, 0, 0)});
      s.GSDFileName = station.gsd;
      s.DPV1_Activated = 1;
      const pb::ModuleRecord& module = s.Modules.front();
      for (uint32_t i = 0; i < module.InputBytes; ++i) m.InputMap.cells[i] = 0;
      for (uint32_t i = 0; i < module.OutputBytes; ++i) m.OutputMap.cells[i] = 0;
      m.Slaves.push_back(std::move(s));
    }
  }

  std::string CommLog() const {
    std::ifstream in(folder / "QVM_IO.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // How many mails of the station calls the communication log holds.
  size_t StationCallMails() const {
    const std::string log = CommLog();
    size_t count = 0;
    for (const char* title : kStationCallTitles)
      for (size_t at = log.find(title); at != std::string::npos; at = log.find(title, at + 1)) ++count;
    return count;
  }

  // The call for master system n, made as the program makes it. A new
  // station address goes to `readdressed` (with its own file).
  static int32_t Call(StationCall call, int32_t n, const BusStation& readdressed, std::string& answer) {
    const int32_t station = kStationOf[n].address;
    int32_t state = 0;
    CallText text;
    int32_t result = 0;
    switch (call) {
      case StationCall::SetModuleOutputs:
        text.Put("0x5A;0x5B");
        result = PBCORE_SetModuleIOOutStr(station, 1, 0, &text.pb);
        break;
      case StationCall::SetTagOutput:
        text.Put("0x5A");
        result = PBCORE_SetTagDPRDataOutput(station, 1, 1, &text.pb);
        break;
      case StationCall::SetAddressOutputs:
        text.Put("0x5A;0x5B");
        result = PBCORE_SetDPRAddressData(0, 2, 0, &text.pb);
        break;
      case StationCall::ModuleInputs:
        result = PBCORE_GetModuleIOInStr(station, 1, 0, &state, &text.pb);
        break;
      case StationCall::ModuleOutputs:
        result = PBCORE_GetModuleIOOutStr(station, 1, 0, &state, &text.pb);
        break;
      case StationCall::TagInput:
        result = PBCORE_GetTagDPRDataInput(station, 1, 1, &state, &text.pb);
        break;
      case StationCall::TagOutput:
        result = PBCORE_GetTagDPRDataOutput(station, 1, 1, &state, &text.pb);
        break;
      case StationCall::AddressInputs:
        result = PBCORE_GetDPRAddressData(0, 2, 0, 0, &text.pb);
        break;
      case StationCall::Diagnosis:
        state = PBCORE_SLAVE_DIAG_STATE_ONLY;
        result = PBCORE_GetSlaveDiag(station, &state, &text.pb);
        answer = "state " + std::to_string(state);
        return result;
      case StationCall::Dpv1Read:
        result = PBCORE_DPV1ReadData(station, 1, 2, 2, &text.pb);
        break;
      case StationCall::Dpv1Write:
        text.Put("0x12;0x34");
        result = PBCORE_DPV1WriteData(station, 1, 2, 2, &text.pb);
        break;
      case StationCall::LiveList:
        result = PBCORE_GetFirstLLModuleInfo(&text.pb);
        break;
      case StationCall::SetSlaveAddress: {
        CallText file(readdressed.gsd);
        return PBCORE_SetSlaveAddress(readdressed.address, 100, 0, &file.pb);
      }
      case StationCall::ConfigData:
        result = PBCORE_GetConfigData(station, &text.pb);
        break;
      case StationCall::MasterInitialized:
        return PBCORE_IsMasterInitialized(static_cast<int32_t>(MasterSystem(n).Block.StationAddress));
      case StationCall::RestartMaster:
        return PBCORE_RestartMaster();
    }
    answer = text.Answer();
    return result;
  }
};

TEST_P(StationCallsOverPaths, ActOnlyOverTheMasterSystemsOwnPath) {
  const auto [call, open, n] = GetParam();
  const int32_t other = 3 - n;
  const bool own = open == OpenFor::Own;
  const bool monitored = open == OpenFor::OtherMonitored || (own && !OwnPathSelected(call));
  switch (open) {
    case OpenFor::OtherSelected:
      ASSERT_EQ(Select(other), 0);
      break;
    case OpenFor::OtherMonitored:
      ASSERT_GE(PBCORE_MonitorModify(1, other), 0);
      ASSERT_TRUE(MonitorCycles());
      break;
    case OpenFor::Own:
      if (!monitored) {
        ASSERT_EQ(Select(n), 0);
        break;
      }
      ASSERT_GE(PBCORE_MonitorModify(1, n), 0) << pb::GetEngine().error.Snapshot().lastErrorText;
      ASSERT_TRUE(MonitorCycles());
      break;
  }
  if (own && call == StationCall::Dpv1Read) {
    CallText record("0x12;0x34");
    ASSERT_EQ(PBCORE_DPV1WriteData(kStationOf[n].address, 1, 2, 2, &record.pb), 1);
  }
  // The program makes the master system current (its station active) first.
  ASSERT_GE(PBCORE_SetActiveSlave(n, kStationOf[n].address), 0);

  const std::vector<uint8_t> outputsBefore[3] = {{}, modules[1]->Outputs(), modules[2]->Outputs()};
  const int32_t mailsBefore[3] = {0, modules[1]->MailsSent(), modules[2]->MailsSent()};
  const size_t loggedBefore = StationCallMails();
  std::string answer;
  const BusStation& readdressed = kStationOf[own ? n : other];
  const int32_t result = Call(call, n, readdressed, answer);
  const std::string reason = pb::GetEngine().error.Snapshot().lastErrorText;

  if (!own) {
    EXPECT_EQ(result, PBCORE_ERR_NO_PATH) << answer;
    EXPECT_EQ(reason, "the open path (path " + std::to_string(kPathOf[other]) +
                          ") leads to the master module of master system " + std::to_string(other) +
                          "; PBCORE_GetPathSelection(" + std::to_string(n) + ") opens master system " +
                          std::to_string(n) + "'s");
    // Nothing reached either module: no mail of the call, no output byte, no
    // station moved.
    EXPECT_EQ(StationCallMails(), loggedBefore);
    if (open == OpenFor::OtherSelected) {
      EXPECT_EQ(modules[1]->MailsSent(), mailsBefore[1]);
      EXPECT_EQ(modules[2]->MailsSent(), mailsBefore[2]);
    }
    for (int32_t m : {1, 2}) {
      EXPECT_EQ(modules[m]->Outputs(), outputsBefore[m]) << "module of master system " << m;
      EXPECT_TRUE(modules[m]->StationAt(kStationOf[1].address)) << m;
      EXPECT_TRUE(modules[m]->StationAt(kStationOf[2].address)) << m;
    }
    // The other master system's monitor mode goes on.
    if (monitored) {
      EXPECT_TRUE(MonitorCycles());
    }
    return;
  }

  // Over its own path the call works on its own module.
  const uint8_t mine = kStationOf[n].marker;
  const std::string twoOfMine = ByteText(mine) + ";" + ByteText(mine);
  const std::vector<uint8_t> written = [&] {
    std::vector<uint8_t> bytes = outputsBefore[n];
    bytes[0] = 0x5A;
    if (call != StationCall::SetTagOutput) bytes[1] = 0x5B;
    return bytes;
  }();
  switch (call) {
    case StationCall::SetModuleOutputs:
    case StationCall::SetAddressOutputs:
      EXPECT_EQ(result, 1);
      EXPECT_EQ(modules[n]->Outputs(), written);
      break;
    case StationCall::SetTagOutput:
      EXPECT_EQ(result, 0) << reason;
      EXPECT_EQ(modules[n]->Outputs(), written);
      break;
    case StationCall::ModuleInputs:
      EXPECT_EQ(result, static_cast<int32_t>(MasterSystem(n).Slaves.front().Modules.front().InputBytes));
      EXPECT_EQ(answer.substr(0, twoOfMine.size()), twoOfMine);
      break;
    case StationCall::ModuleOutputs:
      EXPECT_EQ(result, 2);
      EXPECT_EQ(answer, twoOfMine);
      break;
    case StationCall::AddressInputs:
      EXPECT_EQ(result, 1);
      EXPECT_EQ(answer, twoOfMine);
      break;
    case StationCall::TagInput:
    case StationCall::TagOutput:
      EXPECT_EQ(result, 0);
      EXPECT_EQ(answer, ByteText(mine));
      break;
    case StationCall::Diagnosis:
      EXPECT_GE(result, 0) << reason;
      EXPECT_EQ(answer, "state " + std::to_string(PBCORE_SLAVE_STATE_OK));
      break;
    case StationCall::Dpv1Read:
      EXPECT_EQ(result, 1) << reason;
      EXPECT_EQ(answer, "0x12;0x34");
      break;
    case StationCall::Dpv1Write:
      EXPECT_EQ(result, 1) << reason;
      break;
    case StationCall::LiveList:
      // The master module, the four stations of the bus.
      EXPECT_EQ(result, 5) << reason;
      break;
    case StationCall::SetSlaveAddress:
      EXPECT_EQ(result, 1) << reason;
      EXPECT_TRUE(modules[n]->StationAt(100));
      EXPECT_FALSE(modules[n]->StationAt(kStationOf[n].address));
      break;
    case StationCall::ConfigData: {
      EXPECT_EQ(result, 1) << reason;
      std::string expected;
      for (uint8_t b : kStationOf[n].cfg) expected += (b < 100 ? "0" : "") + std::to_string(b) + "@";
      EXPECT_EQ(answer, expected);
      break;
    }
    case StationCall::MasterInitialized:
    case StationCall::RestartMaster:
      // The module holds its configuration, not yet started up since (0:
      // not initialised); the restart is taken (1).
      EXPECT_EQ(result, call == StationCall::RestartMaster ? 1 : 0) << reason;
      EXPECT_GT(modules[n]->MailsSent(), mailsBefore[n]);
      EXPECT_EQ(modules[other]->MailsSent(), mailsBefore[other]);
      break;
  }
  // What it sent is in the log the refusals were checked against (the
  // readers send nothing: they show the monitor's copies).
  const bool reader = call == StationCall::ModuleInputs || call == StationCall::ModuleOutputs ||
                      call == StationCall::TagInput || call == StationCall::TagOutput ||
                      call == StationCall::AddressInputs || call == StationCall::Diagnosis;
  // The restart's mail has no entry of its own.
  if (call != StationCall::RestartMaster) EXPECT_EQ(StationCallMails() > loggedBefore, !reader);
  // A monitor mode goes on; the other module got nothing, its stations stay
  // where they stand.
  if (monitored) {
    EXPECT_TRUE(MonitorCycles());
  }
  EXPECT_EQ(modules[other]->Outputs(), outputsBefore[other]);
  EXPECT_TRUE(modules[other]->StationAt(kStationOf[other].address));
  EXPECT_FALSE(modules[other]->StationAt(100));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StationCallsOverPaths,
    ::testing::Combine(::testing::Values(StationCall::SetModuleOutputs, StationCall::SetTagOutput,
                                         StationCall::SetAddressOutputs, StationCall::ModuleInputs,
                                         StationCall::ModuleOutputs, StationCall::TagInput, StationCall::TagOutput,
                                         StationCall::AddressInputs, StationCall::Diagnosis, StationCall::Dpv1Read,
                                         StationCall::Dpv1Write, StationCall::LiveList, StationCall::SetSlaveAddress,
                                         StationCall::ConfigData, StationCall::MasterInitialized,
                                         StationCall::RestartMaster),
                       ::testing::Values(OpenFor::OtherSelected, OpenFor::OtherMonitored, OpenFor::Own),
                       ::testing::Values(1, 2)),
    [](const auto& info) {
      return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param)) + "_MasterSystem" +
             std::to_string(std::get<2>(info.param));
    });

}  // namespace
