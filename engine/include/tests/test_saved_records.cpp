// Every field a record holds is written by the save and read back by the
// load: a project whose records have each field away from its default, built
// through the calls, saved and opened afresh in a new engine, holds the same
// records, field by field, the same bus parameters, no note and no change.
// A field the file does not carry would come back as its default here. The
// groups are the block's masks and each station's Group_Ident (the group
// overview's snapshot is an undo point that lives while the overview is
// open); the memory places are the modules' addresses and the master's maps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "SimulatedClient.h"
#include "model/ProjectState.h"
#include "model/Records.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;

constexpr const char* kCatalog[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"};

class SavedRecords : public itest::SimulatedClient {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    StopEngine();
    fs::remove_all(projectFolder);
  }

  void Start() {
    std::vector<std::string> paths;
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-records-",
                {gsd + kCatalog[0], gsd + kCatalog[1], gsd + kCatalog[2], gsd + kCatalog[3], gsd + kCatalog[4]});
  }

  static void MasterSet(int32_t pbNo, int32_t id, const std::string& value) {
    Buffer text(value);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, &text.text), 1)
        << "property " << id << " \"" << value << "\": " << itest::LastErrorText();
  }
  static std::string MasterGet(int32_t pbNo, int32_t id) {
    Buffer text;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, &text.text), 1);
    return text.Str();
  }
  static void SlaveSet(int32_t id, const std::string& value) {
    Buffer text(value);
    ASSERT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, &text.text), 1)
        << "slave property " << id << " \"" << value << "\": " << itest::LastErrorText();
  }
  static void AddMaster(int32_t pbNo, int32_t station) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1) << itest::LastErrorText();
  }
  static void AddSlave(int32_t pbNo, int32_t address, const std::string& file) {
    Select(file, 0);
    Buffer name("Station " + std::to_string(address));
    ASSERT_GE(PBCORE_AddSlave(pbNo, address, &name.text), 0) << itest::LastErrorText();
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
  }
  static void AddTag(int32_t moduleNo, int32_t direction, const std::string& tag) {
    Buffer text(tag);
    ASSERT_EQ(PBCORE_AddModuleTag(moduleNo, direction, &text.text), 1) << tag << ": " << itest::LastErrorText();
  }
  static void SetUserPrmData(int32_t moduleNo, const std::string& bytes) {
    Buffer text(bytes);
    ASSERT_EQ(PBCORE_SetModuleUserPrmData(moduleNo, &text.text), 0) << bytes << ": " << itest::LastErrorText();
  }
  static std::vector<std::string> Notes() {
    std::vector<std::string> notes;
    Buffer line;
    while (notes.size() < 100 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
    return notes;
  }

  // Master system 1: a hot-standby master at 500 kbit/s with its own
  // switch-over factors, names, groups and memory offsets; a modular station
  // with parameters, tags and a module moved in memory, and a DP-V1 drive.
  // Master system 2: the user-defined profile with bus parameters of its own.
  void BuildProject() {
    AddMaster(1, 1);
    MasterSet(1, PBMASTER_NAME, "Cell master");
    MasterSet(1, PBMASTER_COMMENT, "north hall");
    MasterSet(1, PBTITEL, "Line 7");
    MasterSet(1, REPEATER, "2");
    MasterSet(1, PBMASTER_BAUD, "4");
    MasterSet(1, PBMASTER_GROUP_SYNC, "0@1");
    MasterSet(1, PBMASTER_GROUP_FREEZE, "0@0@1");
    MasterSet(1, PBMASTER_DPR_OFFSET_INPUT, "100");
    MasterSet(1, PBMASTER_DPR_OFFSET_OUTPUT, "200");
    MasterSet(1, PBMASTER_HOT_STANDBY, "1");
    MasterSet(1, PBMASTER_HSBY_SWITCHOVERTIME, "300@3@3@3@3@3@4@6@8@10@12");

    AddSlave(1, 3, "ZEP0B11.GSD");
    SlaveSet(SLAVE_COMMENT, "left rack");
    SlaveSet(SLAVE_WDOGBIT, "0");
    SlaveSet(SLAVE_ACTIVATE, "0");
    SlaveSet(SLAVE_GROUP_IDENT, "0@1@1");
    SetUserPrmData(0, "003@000");
    ASSERT_EQ(PBCORE_AddSlaveModule(2, 5), 2) << itest::LastErrorText();  // AI 2
    ASSERT_EQ(PBCORE_AddSlaveModule(3, 6), 3) << itest::LastErrorText();  // AO 2
    SetUserPrmData(2, "035");
    SetUserPrmData(3, "050@001@044");
    int32_t place = 164;  // past the input offset 100
    ASSERT_EQ(PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_SET, &place), 1) << itest::LastErrorText();
    AddTag(2, INPUT_TAG, "Level@8@0@0@1@7@0@1");
    AddTag(2, INPUT_TAG, "Alarm@1@2@3@2@3@0@0");
    AddTag(3, OUTPUT_TAG, "Setpoint@15@2@0@3@7@0@2");

    AddSlave(1, 5, "ZEP0B12.GSD");
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 2), 1) << itest::LastErrorText();  // PPO 2
    SlaveSet(SLAVE_DPV1_ACTIVATE, "1");
    // The diagnosis alarm, the one alarm its file offers.
    SlaveSet(SLAVE_DPV1_DATA, "0@1");
    Buffer dpv1;
    ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_DPV1_DATA, PBCORE_PROPERTY_GET, &dpv1.text), 1);
    ASSERT_EQ(dpv1.Str().substr(0, 4), "0@1@");

    AddMaster(2, 2);
    AddSlave(2, 9, "ZEP0B10.GSD");
    MasterSet(2, PBMASTER_PROFILE, "3");
    MasterSet(2, PBMASTER_BUSPAR, "400@12@160@1@2@20@4@100@0@30000@70000");

    uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
    ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0), 1);
    // No call sets these: a load of a file holding them does, as here.
    pb::MasterRecord& master = pb::GetEngine().project.Masters[0];
    master.SerialNumber = 1234567;
    master.SNRValid = 1;
    master.lPathId = 3;
    // No demo file gives a module plain parameter bytes (User_Prm_Data): the
    // module holds them as a module of such a file does.
    master.Slaves[0].Modules[1].m_ExtUserPrmData = {0x12, 0x34};
  }

  // A project lives in a folder of its own name, outside the engine's folder
  // that a new engine starts afresh.
  std::string name = "trellan-records-" + std::to_string(::getpid());
  fs::path projectFolder = fs::temp_directory_path() / name;
  fs::path saved = projectFolder / (name + ".xml");

  std::vector<pb::MasterRecord> SaveAndReopen();
};

void ExpectSameTag(const pb::TagRecord& a, const pb::TagRecord& b, const std::string& where) {
  EXPECT_EQ(a.Name, b.Name) << where;
  EXPECT_EQ(a.Type, b.Type) << where;
  EXPECT_EQ(a.StartPos, b.StartPos) << where;
  EXPECT_EQ(a.EndPos, b.EndPos) << where;
  EXPECT_EQ(a.Format, b.Format) << where;
  // Derived from the two positions, so equal where they are; compared all the same.
  EXPECT_EQ(a.StartBit, b.StartBit) << where;
  EXPECT_EQ(a.BitLength, b.BitLength) << where;
  EXPECT_EQ(a.FirstByte, b.FirstByte) << where;
  EXPECT_EQ(a.LastByte, b.LastByte) << where;
  EXPECT_EQ(a.FirstByteKeepMask, b.FirstByteKeepMask) << where;
  EXPECT_EQ(a.LastByteKeepMask, b.LastByteKeepMask) << where;
  EXPECT_EQ(a.LastByteShift, b.LastByteShift) << where;
}

void ExpectSameTags(const std::vector<pb::TagRecord>& a, const std::vector<pb::TagRecord>& b,
                    const std::string& where) {
  ASSERT_EQ(a.size(), b.size()) << where;
  for (size_t i = 0; i < a.size(); ++i) ExpectSameTag(a[i], b[i], where + " tag " + std::to_string(i + 1));
}

void ExpectSameModule(const pb::ModuleRecord& a, const pb::ModuleRecord& b, const std::string& where) {
  EXPECT_EQ(a.Name, b.Name) << where;
  EXPECT_EQ(a.CfgData, b.CfgData) << where;
  EXPECT_EQ(a.m_ExtUserPrmData, b.m_ExtUserPrmData) << where;
  EXPECT_EQ(a.m_ExtUserPrmDataConst, b.m_ExtUserPrmDataConst) << where;
  EXPECT_TRUE(a.ExtUserPrmDataObjectRef == b.ExtUserPrmDataObjectRef) << where << " ExtUserPrmDataObjectRef";
  EXPECT_EQ(a.m_FinalUserPrmData, b.m_FinalUserPrmData) << where;
  ExpectSameTags(a.m_InputTagList, b.m_InputTagList, where + " input");
  ExpectSameTags(a.m_OutputTagList, b.m_OutputTagList, where + " output");
  // IdentifierCount is left out: a working value of the byte analysis, which
  // no copy carries.
  EXPECT_EQ(a.InputBytes, b.InputBytes) << where;
  EXPECT_EQ(a.OutputBytes, b.OutputBytes) << where;
  EXPECT_EQ(a.InputDPRAddress, b.InputDPRAddress) << where;
  EXPECT_EQ(a.OutputDPRAddress, b.OutputDPRAddress) << where;
  EXPECT_EQ(a.CfgDataMissing, b.CfgDataMissing) << where;
  // DPRAddressTextsRead is left out: the memory places as a file spelled
  // them, which only a load has and a save writes while the bytes wait.
}

#define SAME_SLAVE_FIELD(f) EXPECT_EQ(a.f, b.f) << where << " " #f

void ExpectSameSlave(const pb::SlaveRecord& a, const pb::SlaveRecord& b, const std::string& where) {
  SAME_SLAVE_FIELD(Address);
  SAME_SLAVE_FIELD(Name);
  SAME_SLAVE_FIELD(Comment);
  SAME_SLAVE_FIELD(Model_Name);
  SAME_SLAVE_FIELD(Group_Ident);
  SAME_SLAVE_FIELD(WDogBit);
  SAME_SLAVE_FIELD(GSDFileName);
  SAME_SLAVE_FIELD(C1_Max_Data_Len);
  SAME_SLAVE_FIELD(Diag_Update_Delay);
  SAME_SLAVE_FIELD(Alarm_Sequence_Mode_Count);
  SAME_SLAVE_FIELD(AlarmTypeMode);
  SAME_SLAVE_FIELD(Diagnostic_Alarm_supp);
  SAME_SLAVE_FIELD(Process_Alarm_supp);
  SAME_SLAVE_FIELD(Pull_Plug_Alarm_supp);
  SAME_SLAVE_FIELD(Status_Alarm_supp);
  SAME_SLAVE_FIELD(Update_Alarm_supp);
  SAME_SLAVE_FIELD(Manufacturer_Specific_Alarm_supp);
  SAME_SLAVE_FIELD(Extra_Alarm_SAP_SAP51);
  SAME_SLAVE_FIELD(Check_Cfg_Mode_DPV1);
  SAME_SLAVE_FIELD(FailSafeRequired);
  SAME_SLAVE_FIELD(DPV1_Activated);
  SAME_SLAVE_FIELD(Active);
  SAME_SLAVE_FIELD(NrOutputBytes);
  SAME_SLAVE_FIELD(NrInputBytes);
  SAME_SLAVE_FIELD(GsdDefaultsMissing);
  ExpectSameModule(a.GlobalModule, b.GlobalModule, where + " own parameters");
  ASSERT_EQ(a.Modules.size(), b.Modules.size()) << where;
  for (size_t i = 0; i < a.Modules.size(); ++i)
    ExpectSameModule(a.Modules[i], b.Modules[i], where + " module " + std::to_string(i + 1));
  // DownloadRecord is left out: the download builds it afresh each time.
}

#define SAME_MASTER_FIELD(f) EXPECT_EQ(a.f, b.f) << where << " " #f

void ExpectSameMaster(const pb::MasterRecord& a, const pb::MasterRecord& b, const std::string& where) {
  SAME_MASTER_FIELD(Name);
  SAME_MASTER_FIELD(Model_Name);
  SAME_MASTER_FIELD(PB_Name);
  // WorkProjectPath and WorkGsdLibrary are left out: set only while a save writes.
  SAME_MASTER_FIELD(GSDFileName);
  SAME_MASTER_FIELD(Profile);
  // The block whole: its minimum slave interval and TID1/TID2 are the bus
  // times' (computed from the stations on both sides); its poll timeout,
  // data control time, user data length, reserved bytes and name bytes no
  // call sets, and the download writes the name.
  EXPECT_EQ(a.Block.ToWire(), b.Block.ToWire()) << where << " Block";
  EXPECT_TRUE(a.Block == b.Block) << where << " Block";
  SAME_MASTER_FIELD(Comment);
  SAME_MASTER_FIELD(UINT32ChkSum);
  // What vouches for that checksum (the CRC of what the save wrote and what
  // the GSD files gave the records it was counted of) is what the save wrote.
  SAME_MASTER_FIELD(Basis);
  SAME_MASTER_FIELD(Dual_Port_Ram_Type);
  SAME_MASTER_FIELD(Adressing_Offset_Inp);
  SAME_MASTER_FIELD(Adressing_Offset_Outp);
  SAME_MASTER_FIELD(Adressing_Size_Inp);
  SAME_MASTER_FIELD(Adressing_Size_Outp);
  // Derived by the multi-master calculation from the bus's stations.
  SAME_MASTER_FIELD(OtherMastersTime);
  SAME_MASTER_FIELD(BusHSA);
  SAME_MASTER_FIELD(StoredWatchdog);
  EXPECT_TRUE(a.InputMap == b.InputMap) << where << " InputMap";
  EXPECT_TRUE(a.OutputMap == b.OutputMap) << where << " OutputMap";
  SAME_MASTER_FIELD(SerialNumber);
  SAME_MASTER_FIELD(SNRValid);
  SAME_MASTER_FIELD(lPathId);
  SAME_MASTER_FIELD(HotStandby);
  SAME_MASTER_FIELD(HsbyFactors);
  SAME_MASTER_FIELD(HotStandbySwitchoverTime);
  SAME_MASTER_FIELD(GsdValuesMissing);
  SAME_MASTER_FIELD(NameMissing);
  // What waits for a station's file: nothing, with every file installed,
  // whichever way the project came.
  SAME_MASTER_FIELD(OthersTimingMissing);
  EXPECT_TRUE(a.Wait.busTimes == b.Wait.busTimes) << where << " Wait.busTimes";
  EXPECT_EQ(a.Wait.records.has_value(), b.Wait.records.has_value()) << where << " Wait.records";
  ASSERT_EQ(a.Slaves.size(), b.Slaves.size()) << where;
  // The load takes the slaves in the order of their addresses, as the save writes them.
  const std::vector<size_t> ordered = a.SlavesInAddressOrder();
  for (size_t i = 0; i < ordered.size(); ++i)
    ExpectSameSlave(a.Slaves[ordered[i]], b.Slaves[i], where + " station " + std::to_string(b.Slaves[i].Address));
}

// Saves the project, opens its save in a new engine with the same catalog and
// compares: no note, no change, the same bus parameters and the same records
// of every master system used. The records as saved are handed back.
std::vector<pb::MasterRecord> SavedRecords::SaveAndReopen() {
  std::vector<int32_t> used;
  std::vector<std::string> busParameters;
  std::vector<pb::MasterRecord> before;
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
    Buffer text;
    int32_t station = 0;
    if (PBCORE_GetMaster(pbNo, &station, &text.text) != 1) continue;
    used.push_back(pbNo);
    busParameters.push_back(MasterGet(pbNo, PBMASTER_BUSPAR));
  }
  fs::create_directories(projectFolder);
  Buffer save(saved.string() + "@" + folder.string() + "@1.0.0");
  EXPECT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
  for (const int32_t pbNo : used) {
    const pb::MasterRecord& record = pb::GetEngine().project.Masters[static_cast<size_t>(pbNo - 1)];
    before.push_back(record);
    // The checksum is the save's, as is what vouches for it; a copy of a
    // record leaves them behind.
    before.back().UINT32ChkSum = record.UINT32ChkSum;
    before.back().Basis = record.Basis;
  }

  StopEngine();
  Start();
  Buffer path(saved.string());
  EXPECT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
  // The watchdog count the checksum was counted with is told by the load
  // itself of the bus times the file holds, before any call counts anew.
  for (size_t i = 0; i < used.size(); ++i)
    EXPECT_EQ(pb::GetEngine().project.Masters[static_cast<size_t>(used[i] - 1)].Basis.watchdogCountAsCounted,
              before[i].Basis.watchdogCountAsCounted)
        << "master system " << used[i];
  const std::vector<std::string> notes = Notes();
  EXPECT_TRUE(notes.empty()) << notes.front();
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
  for (size_t i = 0; i < used.size(); ++i) {
    const std::string where = "master system " + std::to_string(used[i]);
    EXPECT_EQ(MasterGet(used[i], PBMASTER_BUSPAR), busParameters[i]) << where;
    ExpectSameMaster(before[i], pb::GetEngine().project.Masters[static_cast<size_t>(used[i] - 1)], where);
  }
  return before;
}

TEST_F(SavedRecords, EveryFieldOfEveryRecordComesBackFromTheFile) {
  BuildProject();
  if (HasFatalFailure()) return;
  const std::vector<pb::MasterRecord> before = SaveAndReopen();
  ASSERT_EQ(before.size(), 2u);
  // The fields the calls set are away from what a master system just added holds.
  const pb::MasterRecord fresh;
  EXPECT_NE(before[0].HsbyFactors, fresh.HsbyFactors);
  EXPECT_NE(before[0].HotStandbySwitchoverTime, fresh.HotStandbySwitchoverTime);
  EXPECT_NE(before[0].SerialNumber, fresh.SerialNumber);
  EXPECT_NE(before[1].Block.Tsl, fresh.Block.Tsl);
  EXPECT_NE(before[1].StoredWatchdog, fresh.StoredWatchdog);
  EXPECT_TRUE(before[0].Basis.watchdogCountAsCounted.has_value());
  // Saved again as it was read, the project writes back what vouches for its
  // checksums, and the load reads the same again.
  const std::vector<pb::MasterRecord> read = SaveAndReopen();
  ASSERT_EQ(read.size(), 2u);
  for (const pb::MasterRecord& master : read) {
    EXPECT_TRUE(master.Basis.source.has_value());
    EXPECT_FALSE(master.Basis.gsdShares.empty());
  }
}

// What a MultiMasterDP bus gives each of its master systems (the bus's HSA,
// the token time of the others) comes back with the values they share.
TEST_F(SavedRecords, AMultiMasterBusComesBackAsItWas) {
  AddMaster(1, 1);
  AddSlave(1, 3, "ZEP0B10.GSD");
  AddMaster(2, 2);
  AddSlave(2, 40, "ZEP0B11.GSD");
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 2), 2) << itest::LastErrorText();  // DI 16
  MasterSet(1, PBMASTER_PROFILE, "2");
  MasterSet(1, PBMASTER_BAUD, "7");
  if (HasFatalFailure()) return;
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_SetMasterHSA(90), 0) << itest::LastErrorText();
  const std::vector<pb::MasterRecord> before = SaveAndReopen();
  ASSERT_EQ(before.size(), 2u);
  for (const pb::MasterRecord& master : before) {
    EXPECT_EQ(master.Profile, pb::kProfileMultiMasterDp);
    EXPECT_NE(master.BusHSA, 0u);
    EXPECT_NE(master.OtherMastersTime, 0u);
    EXPECT_EQ(master.Block.HSA, 90);
  }
}

}  // namespace

namespace {

std::string WithoutFactors(std::string file) {
  for (size_t at = file.find("<HsbyWdFactor_"); at != std::string::npos; at = file.find("<HsbyWdFactor_", at))
    file.erase(at, file.find('\n', at) + 1 - at);
  return file;
}

std::string WithFactor(std::string file, const std::string& element, const std::string& value) {
  const size_t at = file.find("<" + element + " Value=\"");
  EXPECT_NE(at, std::string::npos) << element;
  if (at == std::string::npos) return file;
  const size_t begin = file.find('"', at) + 1;
  file.replace(begin, file.find('"', begin) - begin, value);
  return file;
}

// A file of an earlier version holds no factors: it opens as it always has,
// with the factors of a new master system and the watchdog they give, said
// so. A factor its field cannot hold refuses the file, naming the element.
TEST_F(SavedRecords, FactorsAFileLacksOrCannotHold) {
  BuildProject();
  if (HasFatalFailure()) return;
  fs::create_directories(projectFolder);
  Buffer save(saved.string() + "@" + folder.string() + "@1.0.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
  const std::string file = itest::ReadFile(saved);
  const pb::MasterRecord fresh;

  itest::WriteFile(saved, WithoutFactors(file));
  Buffer path(saved.string());
  ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << itest::LastErrorText();
  EXPECT_EQ(pb::GetEngine().project.Masters[0].HsbyFactors, fresh.HsbyFactors);
  const std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "master system 1 (BusNo 0), master: the bus times are recalculated from the stations and the profile, "
            "and a save writes them so: mRecord_Watchdog 390000 -> 210000");
  EXPECT_EQ(PBCORE_Project_Changed(), 1);

  const struct {
    const char* element;
    const char* value;
  } refused[] = {{"HsbyWdFactor_BD_500K", "4294967296"}, {"HsbyWdFactor_BD_9K6", "-1"}, {"HsbyWdFactor_BD_12M", "x"}};
  for (const auto& c : refused) {
    itest::WriteFile(saved, WithFactor(file, c.element, c.value));
    path.Set(saved.string());  // a refused load answers its reason in the text
    EXPECT_EQ(PBCORE_LoadXML(&path.text), PBCORE_ERR_GENERAL) << c.element << " " << c.value;
    EXPECT_NE(itest::LastErrorText().find(std::string("master: ") + c.element), std::string::npos)
        << itest::LastErrorText();
  }
}

}  // namespace
