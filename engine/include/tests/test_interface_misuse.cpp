// A client's mistakes at the interface: calls before set-up and after exit,
// missing texts, buffers without room, indexes outside every range, modes and
// formats the engine does not know. Each gives its documented failure, never a
// crash and never a success.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "InterfaceSupport.h"
#include "online/LogFile.h"
#include "state/Engine.h"

namespace {

using itest::Buffer;

// The two ends of int32_t catch range checks that calculate before they compare: kHuge + 1 and the
// negation of kNegative both lie outside the type, so such a check would itself overflow.
constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
constexpr int32_t kNegative = std::numeric_limits<int32_t>::min();

// One wrong call and the result it has to give. The call is stored and not yet made, so building a
// table touches nothing in the engine. The lambdas mostly capture locals by reference, so a table
// must be run before those locals leave their scope.
struct Misuse {
  const char* what;
  std::function<int32_t()> call;
  int32_t expected;
};

// Runs the cases in list order on the one engine, so a case sees whatever the cases before it left
// behind. A wrong result is recorded with ADD_FAILURE, which does not end the test, so one run
// shows every case that differs.
void ExpectAll(const std::vector<Misuse>& cases) {
  for (const Misuse& c : cases) {
    const int32_t result = c.call();
    if (result != c.expected) ADD_FAILURE() << c.what << " gives " << result << ", not " << c.expected;
  }
}

class InterfaceMisuse : public ::testing::Test {
 protected:
  // Starts from a reset engine and an empty folder, but deliberately without PBCORE_Setup: the
  // test of the state before set-up depends on that, and the other tests call SetUpEngine
  // themselves.
  void SetUp() override {
    pb::ResetEngineForTests();
    // Process id and test name keep tests that run side by side in separate processes out of each
    // other's folder. An id can come round again, so whatever an earlier run left under the same
    // name is removed first.
    folder = std::filesystem::temp_directory_path() / ("trellan-misuse-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // Runs after every test, including one that never set the engine up and one that has already
    // exited, so the result is not checked. The folder goes last because the engine was given it
    // at set-up.
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  // ASSERT_EQ leaves only this helper, not the test that called it: after a failure here the test
  // is marked failed but its body still runs on. The same holds for BuildProject.
  void SetUpEngine() {
    // The set-up text is the library name and the folder, joined by '?'. Set-up has to answer 0
    // even so; it is the later online calls that are expected to fail.
    Buffer setup("libqvmlink.so?" + folder.string());
    ASSERT_EQ(PBCORE_SetMessagePump(nullptr, nullptr), 1);
    ASSERT_EQ(PBCORE_Setup(&setup.text), 0);
  }

  // A master with the demo IO station at address 3 (one module, 2 bytes each way).
  void BuildProject() {
    // Needs SetUpEngine first, since PBCORE_Install is refused without a set-up. The success
    // values differ from call to call: selecting the master's file and adding the master give 1,
    // selecting the slave's file and adding the slave give 0.
    Buffer master(itest::DemoGsdDir() + "/ZEPF0A1C.GSD");
    ASSERT_EQ(PBCORE_Install(&master.text), 1);
    Buffer slave(itest::DemoGsdDir() + "/ZEP0B10.GSD");
    ASSERT_EQ(PBCORE_Install(&slave.text), 1);
    Buffer name("ZEPF0A1C.GSD");
    ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&name.text), 1);
    Buffer masterName("Master");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &masterName.text), 1);
    // PBCORE_AddMaster and PBCORE_AddSlave are not told a GSD file; they work from the one
    // selected last. The slave's file must therefore be selected between the two calls.
    name.Set("ZEP0B10.GSD");
    ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&name.text), 0);
    Buffer slaveName("IO");
    ASSERT_EQ(PBCORE_AddSlave(1, 3, &slaveName.text), 0);
    // The index test relies on this count: with exactly one module, number 1 is good and 2 is the
    // first one past the end.
    ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  }

  // The calls that reach the module. Without a link library no mail can go out:
  // the path cannot be opened (-8, as for any mail that could not be sent), or
  // the call fails earlier on what it needs (the master, the slave, the path).
  struct Online {
    const char* what;
    std::function<int32_t()> call;
    int32_t beforeSetUp;  // empty project
    int32_t afterExit;    // with the project of BuildProject
  };
  // The table holds no state: no lambda captures anything, and each makes its own Buffer, so the
  // same calls can be run on the empty project and again after the exit. Where the two expected
  // codes differ, the project's content decides how far the call gets.
  static std::vector<Online> OnlineCalls() {
    return {
        {"path selection",
         [] {
           Buffer v("1.0.0");
           return PBCORE_GetPathSelection(1, &v.text);
         },
         PBCORE_ERR_COMMUNICATION, PBCORE_ERR_COMMUNICATION},
        {"interface selection", [] { return PBCORE_HWSel(1); }, PBCORE_ERR_COMMUNICATION, PBCORE_ERR_COMMUNICATION},
        // The empty project's slot holds no master to download (-13).
        {"download", [] { return PBCORE_CfgDownload(1); }, PBCORE_ERR_MODULE_TIMEOUT, PBCORE_ERR_COMMUNICATION},
        {"monitor mode", [] { return PBCORE_MonitorModify(1, 1); }, PBCORE_ERR_COMMUNICATION, PBCORE_ERR_COMMUNICATION},
        {"module start-up", [] { return PBCORE_InitMaster(1, 1, -1); }, PBCORE_ERR_GENERAL, PBCORE_ERR_COMMUNICATION},
        {"live list",
         [] {
           Buffer b;
           return PBCORE_GetFirstLLModuleInfo(&b.text);
         },
         PBCORE_ERR_NO_PATH, PBCORE_ERR_NO_PATH},
        {"set slave address",
         [] {
           Buffer g("ZEP0B10.GSD");
           return PBCORE_SetSlaveAddress(3, 4, 0, &g.text);
         },
         PBCORE_ERR_NO_PATH, PBCORE_ERR_NO_PATH},
        {"configuration data",
         [] {
           Buffer b;
           // Station 3 is the one BuildProject adds. The empty project fails on the missing
           // station; with the project the station is found and the call gets as far as the link,
           // which fails.
           return PBCORE_GetConfigData(3, &b.text);
         },
         PBCORE_ERR_NO_ELEMENT, PBCORE_ERR_COMMUNICATION},
        {"DP-V1 read",
         [] {
           Buffer b;
           return PBCORE_DPV1ReadData(3, 0, 1, 4, &b.text);
         },
         PBCORE_ERR_NO_ELEMENT, PBCORE_ERR_GENERAL},
        {"output write",
         [] {
           Buffer b("1");
           // Station 3, module 1, value format 3. With the project in place these are all
           // accepted, so what remains to fail is the path.
           return PBCORE_SetModuleIOOutStr(3, 1, 3, &b.text);
         },
         PBCORE_ERR_NO_ELEMENT, PBCORE_ERR_NO_PATH},
        {"restart", [] { return PBCORE_RestartMaster(); }, PBCORE_ERR_COMMUNICATION, PBCORE_ERR_COMMUNICATION},
    };
  }
  // Pass true only after BuildProject and PBCORE_Exit, in that order; pass false only on an engine
  // with an empty project. Any other state gives different codes, such as a missing station where
  // a communication error is expected.
  static void ExpectOnline(bool afterExit) {
    for (const Online& c : OnlineCalls()) {
      const int32_t expected = afterExit ? c.afterExit : c.beforeSetUp;
      const int32_t result = c.call();
      if (result != expected) ADD_FAILURE() << c.what << " gives " << result << ", not " << expected;
    }
  }

  std::filesystem::path folder;
};

TEST_F(InterfaceMisuse, BeforeSetUpNothingReachesTheModuleAndNoLogIsWritten) {
  Buffer gsd(itest::DemoGsdDir() + "/ZEP0B10.GSD");
  // BuildProject installs this same file successfully after a set-up, so the refusal here comes
  // from the missing set-up and not from the file. The error text is read at once, before further
  // calls can replace it.
  EXPECT_EQ(PBCORE_Install(&gsd.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(itest::LastErrorText(), "No DLL - Setup applied");
  ExpectOnline(false);

  // The project file works without a set-up, but writes no log anywhere.
  const std::filesystem::path cwd = std::filesystem::current_path();
  // A log written under a relative path would land in the current folder, so that is moved to
  // where the search below finds it. Keep ASSERT out of the lines up to the restore: leaving early
  // would strand the process in a folder that TearDown deletes.
  std::filesystem::current_path(folder);
  Buffer save((folder / "p.xml").string() + "@" + folder.string());
  PBCORE_SaveXML(&save.text);
  Buffer load((folder / "p" / "p.xml").string());
  PBCORE_LoadXML(&load.text);
  std::filesystem::current_path(cwd);
  // The search goes into subfolders because the project is loaded from the subfolder p, and a log
  // could appear there as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    EXPECT_NE(entry.path().extension(), ".log") << entry.path();
  // Without a working folder a log has no place: nothing is written (not at
  // the root of the file system, where a missing folder would put it).
  for (const auto kind : {pb::online::LogKind::Dll, pb::online::LogKind::Comm}) {
    // LogFile is used directly here, so that the refusal shows in the result of Write itself and
    // not only in the absence of a file.
    pb::online::LogFile log(kind);
    EXPECT_FALSE(log.Write(std::string(), {}, std::chrono::system_clock::now(), "line\n", false));
  }
}

TEST_F(InterfaceMisuse, AfterExitNothingReachesTheModule) {
  SetUpEngine();
  BuildProject();
  // The exit ends the link but keeps the project: the codes expected next for station 3 are those
  // of a station that is found, not PBCORE_ERR_NO_ELEMENT.
  ASSERT_EQ(PBCORE_Exit(), 0);
  ExpectOnline(true);
  // No GSD file is installed after the exit, as before the set-up.
  Buffer gsd(itest::DemoGsdDir() + "/ZEP0B11.GSD");
  // BuildProject did not install ZEP0B11.GSD, so the refusal cannot come from the file being in
  // the catalog already.
  EXPECT_EQ(PBCORE_Install(&gsd.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(itest::LastErrorText(), "No DLL - Setup applied");
  // A second exit is harmless.
  EXPECT_EQ(PBCORE_Exit(), 0);
}

TEST_F(InterfaceMisuse, MissingTextsAndBuffersWithoutRoomAreRefused) {
  SetUpEngine();
  BuildProject();
  char one[1] = {'\0'};
  // The three texts break one rule each: no capacity, no data behind a full capacity, and a
  // negative length with data and capacity in order. The real arrays are one byte longer than the
  // capacity stated, 1 for 0 and 8 for 7.
  PbcoreText noRoom{one, 0, 0};
  PbcoreText noData{nullptr, 0, PBCORE_TEXT_CAPACITY};
  char small[8] = "abc";
  PbcoreText badLength{small, -1, 7};
  // The cast is needed for the list to compile: a bare nullptr has a type of its own, and the
  // element type of the braced list could not be deduced.
  for (PbcoreText* text : {static_cast<PbcoreText*>(nullptr), &noRoom, &noData, &badLength}) {
    // The table is rebuilt for each text, and its lambdas refer to the loop variable, so it has to
    // be run inside the same pass. PBCORE_AddMaster and PBCORE_AddSlave aim at free places, master
    // system 2 and address 9, so that a call wrongly accepted leaves a trace for the checks below.
    const std::vector<Misuse> cases = {
        {"Install", [&] { return PBCORE_Install(text); }, PBCORE_ERR_GENERAL},
        {"SetCurrentGSD", [&] { return PBCORE_SetCurrentGSD_GetTreeViewPath(text); }, PBCORE_ERR_GENERAL},
        {"GetGSDProperty", [&] { return PBCORE_GetGSDProperty(5, text); }, PBCORE_ERR_GENERAL},
        {"AddMaster", [&] { return PBCORE_AddMaster(2, 2, text); }, PBCORE_ERR_GENERAL},
        {"GetMaster", [&] { return PBCORE_GetMaster(1, nullptr, text); }, PBCORE_ERR_GENERAL},
        {"GetSetMasterProperty", [&] { return PBCORE_GetSetMasterProperty(1, PBMASTER_NAME, 0, text); },
         PBCORE_ERR_GENERAL},
        {"AddSlave", [&] { return PBCORE_AddSlave(1, 9, text); }, PBCORE_ERR_GENERAL},
        {"GetFirstSlave", [&] { return PBCORE_GetFirstSlave(1, nullptr, text); }, PBCORE_ERR_GENERAL},
        {"GetSlaveModuleName", [&] { return PBCORE_GetSlaveModuleName(1, text); }, PBCORE_ERR_GENERAL},
        {"AddModuleTag", [&] { return PBCORE_AddModuleTag(1, 0, text); }, PBCORE_ERR_GENERAL},
        {"SetModuleUserPrmData", [&] { return PBCORE_SetModuleUserPrmData(0, text); }, PBCORE_ERR_GENERAL},
        {"SaveXML", [&] { return PBCORE_SaveXML(text); }, PBCORE_ERR_GENERAL},
        {"LoadXML", [&] { return PBCORE_LoadXML(text); }, PBCORE_ERR_GENERAL},
        {"SetDPRAddressData", [&] { return PBCORE_SetDPRAddressData(0, 2, 3, text); }, PBCORE_ERR_GENERAL},
        {"DPV1WriteData", [&] { return PBCORE_DPV1WriteData(3, 0, 1, 1, text); }, PBCORE_ERR_GENERAL},
        {"SetTagDPRDataOutput", [&] { return PBCORE_SetTagDPRDataOutput(3, 1, 1, text); }, PBCORE_ERR_GENERAL},
        {"GetExtErrorInfo", [&] { return PBCORE_GetExtErrorInfo(nullptr, nullptr, text); }, PBCORE_ERR_GENERAL},
        {"GetWholeAnswer", [&] { return PBCORE_GetWholeAnswer(text); }, PBCORE_ERR_GENERAL},
    };
    ExpectAll(cases);
  }
  // Nothing of the project changed.
  Buffer b;
  int32_t station = 0;
  EXPECT_EQ(PBCORE_GetMaster(1, &station, &b.text), 1);
  EXPECT_EQ(b.Str(), "Master@ZEPF0A1C.GSD");
  // Master system 2 is a valid number without a master, hence PBCORE_ERR_GENERAL; a number outside
  // 1 to 16 would give PBCORE_ERR_MASTER_NUMBER.
  EXPECT_EQ(PBCORE_GetMaster(2, &station, &b.text), PBCORE_ERR_GENERAL);
  EXPECT_EQ(PBCORE_SetActiveSlave(1, 9), PBCORE_ERR_NO_ELEMENT);
}

TEST_F(InterfaceMisuse, IndexesOutsideTheirRangeAreRefused) {
  SetUpEngine();
  BuildProject();
  Buffer b;
  int32_t value = 0;
  uint32_t u = 0;
  // Master systems run from 1 to 16, so 0 and 17 are the nearest numbers on either side; the
  // others try a negative number and both ends of the type.
  for (const int32_t bad : {-1, 0, 17, kHuge, kNegative}) {
    const std::vector<Misuse> cases = {
        {"AddMaster",
         [&] {
           Buffer n("M");
           return PBCORE_AddMaster(bad, 1, &n.text);
         },
         PBCORE_ERR_MASTER_NUMBER},
        {"GetMaster", [&] { return PBCORE_GetMaster(bad, &value, &b.text); }, PBCORE_ERR_MASTER_NUMBER},
        {"RemMaster", [&] { return PBCORE_RemMaster(bad); }, PBCORE_ERR_MASTER_NUMBER},
        {"GetFirstSlave", [&] { return PBCORE_GetFirstSlave(bad, &value, &b.text); }, PBCORE_ERR_MASTER_NUMBER},
        {"SetActiveSlave", [&] { return PBCORE_SetActiveSlave(bad, 3); }, PBCORE_ERR_MASTER_NUMBER},
        {"GetPBAddresses", [&] { return PBCORE_GetPBAddresses(bad, &b.text); }, PBCORE_ERR_MASTER_NUMBER},
        {"MonitorModify", [&] { return PBCORE_MonitorModify(0, bad); }, PBCORE_ERR_MASTER_NUMBER},
        {"CfgDownload", [&] { return PBCORE_CfgDownload(bad); }, PBCORE_ERR_MASTER_NUMBER},
    };
    ExpectAll(cases);
  }
  // Most module calls below name no station and work on the active slave, so station 3 has to be
  // active before they run. Otherwise PBCORE_ERR_NO_ELEMENT could come from a missing slave
  // instead of the module number.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  for (const int32_t bad : {-1, 2, kHuge, kNegative}) {
    const std::vector<Misuse> cases = {
        {"GetModuleCfgData", [&] { return PBCORE_GetModuleCfgData(bad, &b.text); }, PBCORE_ERR_NO_ELEMENT},
        {"RemSlaveModule", [&] { return PBCORE_RemSlaveModule(bad); }, PBCORE_ERR_NO_ELEMENT},
        {"GetSetModuleDPRBase", [&] { return PBCORE_GetSetModuleDPRBase(bad, INPUT_DPR_GET, &value); },
         PBCORE_ERR_NO_ELEMENT},
        {"AnalyzeModuleCfgData", [&] { return PBCORE_AnalyzeModuleCfgData(bad, &value, &value); },
         PBCORE_ERR_NO_ELEMENT},
        {"GetFirstTag", [&] { return PBCORE_GetFirstTag(bad, 0, &b.text); }, PBCORE_ERR_NO_ELEMENT},
        {"AddModuleTag",
         [&] {
           Buffer t("T@2@0@0@0@7@0@0");
           return PBCORE_AddModuleTag(bad, 0, &t.text);
         },
         PBCORE_ERR_NO_ELEMENT},
        {"GetSetTagProperty", [&] { return PBCORE_GetSetTagProperty(0, bad, 1, &b.text); }, PBCORE_ERR_NO_ELEMENT},
        {"GetUserPrmDataStructureDef", [&] { return PBCORE_GetUserPrmDataStructureDef(bad, &b.text); },
         PBCORE_ERR_GENERAL},
        {"GetModuleIOInStr", [&] { return PBCORE_GetModuleIOInStr(3, bad, 0, &value, &b.text); },
         PBCORE_ERR_NO_ELEMENT},
        {"GetDPRAddressData", [&] { return PBCORE_GetDPRAddressData(bad, 2, 0, 0, &b.text); },
         PBCORE_ERR_OUTSIDE_IO_DATA},
        {"GetDPRAddressData length", [&] { return PBCORE_GetDPRAddressData(0, bad, 0, 0, &b.text); },
         PBCORE_ERR_OUTSIDE_IO_DATA},
    };
    ExpectAll(cases);
  }
  // The GSD side: modules and properties by number.
  Buffer gsd("ZEP0B10.GSD");
  // PBCORE_GetGSDProperty takes only a property number and reads from the selected file. Without a
  // selection, the refusals below would say nothing about the numbers.
  ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&gsd.text), 0);
  for (const int32_t bad : {-1, 13, 55, kHuge, kNegative})
    EXPECT_EQ(PBCORE_GetGSDProperty(bad, &b.text), PBCORE_ERR_GENERAL) << bad;
  EXPECT_EQ(PBCORE_AddSlaveModule(1, kHuge), PBCORE_ERR_GENERAL);
  // Only a failure, a result below 0, is ruled out here; the value written to u is not compared.
  EXPECT_EQ(PBCORE_CalcMasterHSA(&u) >= 0, true);
}

TEST_F(InterfaceMisuse, UnknownModesAndFormatsAreRefused) {
  SetUpEngine();
  BuildProject();
  Buffer b;
  int32_t state = 0;
  // Station, module and master numbers are good throughout, so only the mode, format or property
  // number, or the missing pointer in the last case, can cause the refusal.
  const std::vector<Misuse> cases = {
      {"monitor mode 4", [] { return PBCORE_MonitorModify(4, 1); }, PBCORE_ERR_GENERAL},
      {"monitor mode -1", [] { return PBCORE_MonitorModify(-1, 1); }, PBCORE_ERR_GENERAL},
      {"value format 6 in", [&] { return PBCORE_GetModuleIOInStr(3, 1, 6, &state, &b.text); }, PBCORE_ERR_GENERAL},
      {"value format -1 out", [&] { return PBCORE_GetModuleIOOutStr(3, 1, -1, &state, &b.text); }, PBCORE_ERR_GENERAL},
      {"value format 9 write",
       [&] {
         Buffer v("1");
         return PBCORE_SetModuleIOOutStr(3, 1, 9, &v.text);
       },
       PBCORE_ERR_GENERAL},
      {"value format 9 by address", [&] { return PBCORE_GetDPRAddressData(0, 2, 0, 9, &b.text); }, PBCORE_ERR_GENERAL},
      {"value format 9 write by address",
       [&] {
         Buffer v("1");
         return PBCORE_SetDPRAddressData(0, 2, 9, &v.text);
       },
       PBCORE_ERR_GENERAL},
      {"diagnosis mode 3",
       [&] {
         // The mode goes in through the same variable that earlier cases hand over for their
         // answers. It must be set right before the call, not where state is declared, or an
         // earlier case could have changed it.
         state = 3;
         return PBCORE_GetSlaveDiag(3, &state, &b.text);
       },
       PBCORE_ERR_GENERAL},
      {"master property access 2", [&] { return PBCORE_GetSetMasterProperty(1, PBMASTER_NAME, 2, &b.text); },
       PBCORE_ERR_GENERAL},
      {"master property 99", [&] { return PBCORE_GetSetMasterProperty(1, 99, PBCORE_PROPERTY_GET, &b.text); },
       PBCORE_ERR_GENERAL},
      {"slave property 99", [&] { return PBCORE_GetSetSlaveProperty(99, PBCORE_PROPERTY_GET, &b.text); },
       PBCORE_ERR_GENERAL},
      {"memory base operation 7", [&] { return PBCORE_GetSetModuleDPRBase(1, 7, &state); }, PBCORE_ERR_GENERAL},
      {"module information 99", [&] { return PBCORE_GetModuleSpecVerInfo(99, &b.text); }, PBCORE_ERR_GENERAL},
      {"monitor cycle without a count", [&] { return PBCORE_GetMonitorCycle(nullptr); }, PBCORE_ERR_GENERAL},
  };
  ExpectAll(cases);
}

}  // namespace
