// Every mark a project can open with is mended through the calls alone: the
// project files of earlier versions (engine/model/projectfile/tests/legacy),
// the GSD revisions of the suite and copies edited to hold one kind of mark
// each are opened, mended call by call, saved and opened again; then no mark
// and no load note is left and each master system downloads to the simulated
// module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "InterfaceSupport.h"
#include "SimulatedClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;

constexpr int32_t kMaster = -1;

fs::path LegacyFolder() {
  return fs::path(itest::SourceDir()) / "engine/model/projectfile/tests/legacy";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// One text replaced in a fixture: `from` as it stands after `after`.
struct Edit {
  std::string after;
  std::string from;
  std::string to;
};

struct Mark {
  int32_t pbNo;
  int32_t station;
  int32_t module;
  std::string text;
};

class MendingMarks : public itest::SimulatedClient {
 protected:
  void TearDown() override { StopEngine(); }

  // The demo catalog, copied, with the revised files of `revision` over it.
  // `gsdEdits` change the copied files further (`after` names the file).
  void StartWithCatalog(const char* revision, const std::vector<Edit>& gsdEdits = {}) {
    StartEngine("trellan-mending-", {});
    catalog = folder / "GSD";
    fs::create_directories(catalog);
    for (const char* file : kCatalog) fs::copy_file(fs::path(itest::DemoGsdDir()) / file, catalog / file);
    if (revision != nullptr)
      for (const fs::directory_entry& revised : fs::directory_iterator(LegacyFolder() / "gsd-revisions" / revision))
        fs::copy_file(revised.path(), catalog / revised.path().filename(), fs::copy_options::overwrite_existing);
    for (const Edit& e : gsdEdits) {
      std::string text = ReadAll(catalog / e.after);
      const size_t at = text.find(e.from);
      ASSERT_NE(at, std::string::npos) << e.after << ": " << e.from;
      text.replace(at, e.from.size(), e.to);
      std::ofstream(catalog / e.after, std::ios::binary) << text;
    }
    for (const char* file : kCatalog) {
      Buffer path((catalog / file).string());
      const int32_t installed = PBCORE_Install(&path.text);
      EXPECT_TRUE(installed == 1 || installed == PBCORE_INSTALLED_WITH_WARNING) << file;
    }
  }

  static std::vector<std::string> Notes() {
    std::vector<std::string> notes;
    Buffer line;
    while (notes.size() < 1000 && PBCORE_LoadXML_GetLoadInfo(&line.text) == 0) notes.push_back(line.Str());
    return notes;
  }

  // Loads an edited copy of the fixture; answers its load notes.
  std::vector<std::string> Load(const std::string& file, const std::vector<Edit>& edits) {
    std::string text = ReadAll(LegacyFolder() / file);
    for (const Edit& e : edits) {
      const size_t anchor = text.find(e.after);
      const size_t at = anchor == std::string::npos ? anchor : text.find(e.from, anchor);
      EXPECT_NE(at, std::string::npos) << file << ": " << e.after << " ... " << e.from;
      if (at != std::string::npos) text.replace(at, e.from.size(), e.to);
    }
    project = folder / "project" / file;
    fs::create_directories(project.parent_path());
    std::ofstream(project, std::ios::binary) << text;
    Buffer path(project.string());
    const int32_t result = PBCORE_LoadXML(&path.text);
    EXPECT_EQ(result, 1) << file << ": " << path.Str() << " / " << itest::LastErrorText();
    return Notes();
  }

  static std::vector<Mark> Marks() {
    std::vector<Mark> marks;
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
      Buffer text;
      int32_t station = 0;
      int32_t module = 0;
      for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &text.text); n > 0 && marks.size() < 1000;
           n = PBCORE_GetNextMark(&station, &module, &text.text))
        marks.push_back({pbNo, station, module, text.Str()});
    }
    return marks;
  }

  static std::string Listed(const std::vector<Mark>& marks) {
    std::string all;
    for (const Mark& m : marks)
      all += "  " + std::to_string(m.pbNo) + "/" + std::to_string(m.station) + "/" + std::to_string(m.module) + ": " +
             m.text + "\n";
    return all;
  }

  static std::vector<int32_t> UsedMasterSystems() {
    std::vector<int32_t> used;
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
      Buffer b;
      int32_t station = 0;
      if (PBCORE_GetMaster(pbNo, &station, &b.text) == 1) used.push_back(pbNo);
    }
    return used;
  }

  // Saved over its file and opened again: no note, no mark; then each master
  // system downloads.
  void SaveReopenAndDownload() {
    Buffer save(project.string() + "@" + catalog.string() + "@1.0.0");
    ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    Buffer path(save.Str());  // the path written
    ASSERT_EQ(PBCORE_LoadXML(&path.text), 1) << path.Str() << " / " << itest::LastErrorText();
    const std::vector<std::string> notes = Notes();
    std::string allNotes;
    for (const std::string& n : notes) allNotes += "  " + n + "\n";
    EXPECT_TRUE(notes.empty()) << "notes after the reopen:\n" << allNotes;
    const std::vector<Mark> marks = Marks();
    EXPECT_TRUE(marks.empty()) << "marks after the reopen:\n" << Listed(marks);
    for (const int32_t pbNo : UsedMasterSystems()) {
      const int32_t steps = PBCORE_CfgDownload(pbNo);
      ASSERT_GT(steps, 0) << "master system " << pbNo << ": " << itest::LastErrorText();
      int32_t remaining = steps;
      int32_t result = 0;
      for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
      EXPECT_EQ(result, 0) << "master system " << pbNo << ": " << itest::LastErrorText();
    }
  }

  static constexpr const char* kCatalog[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD",
                                             "ZEP0B13.GSD"};
  fs::path catalog;
  fs::path project;
};

// The calls a mend is made of; each must succeed.
void Station(int32_t pbNo, int32_t station) {
  ASSERT_GE(PBCORE_SetActiveSlave(pbNo, station), 0) << pbNo << "/" << station << ": " << itest::LastErrorText();
}

void SlaveSet(int32_t pbNo, int32_t station, int32_t id, const std::string& value) {
  Station(pbNo, station);
  Buffer text(value);
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, &text.text), 1)
      << pbNo << "/" << station << " id " << id << " \"" << value << "\": " << itest::LastErrorText();
}

void MasterSet(int32_t pbNo, int32_t id, const std::string& value) {
  Buffer text(value);
  ASSERT_GE(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, &text.text), 0)
      << pbNo << " id " << id << " \"" << value << "\": " << itest::LastErrorText();
}

void RemoveModule(int32_t pbNo, int32_t station, int32_t moduleNo) {
  Station(pbNo, station);
  ASSERT_GE(PBCORE_GetSlaveModuleCnt(), moduleNo);
  ASSERT_GE(PBCORE_RemSlaveModule(moduleNo), 0)
      << pbNo << "/" << station << " module " << moduleNo << ": " << itest::LastErrorText();
}

void MoveModule(int32_t pbNo, int32_t station, int32_t moduleNo, int32_t to) {
  Station(pbNo, station);
  ASSERT_GE(PBCORE_GetSlaveModuleCnt(), moduleNo);
  ASSERT_EQ(PBCORE_MoveSlaveModule(to, moduleNo), 1)
      << pbNo << "/" << station << " module " << moduleNo << " to " << to << ": " << itest::LastErrorText();
}

// The file's defaults for the station's own parameters (0) or a module's.
void ResetParameters(int32_t pbNo, int32_t station, int32_t moduleNo) {
  Station(pbNo, station);
  Buffer none("");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(moduleNo, &none.text), 0)
      << pbNo << "/" << station << " module " << moduleNo << ": " << itest::LastErrorText();
}

// The DP-V1 data as its GET answers them, set again.
void Dpv1DataAgain(int32_t pbNo, int32_t station) {
  Station(pbNo, station);
  Buffer text;
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_DPV1_DATA, PBCORE_PROPERTY_GET, &text.text), 1);
  SlaveSet(pbNo, station, SLAVE_DPV1_DATA, text.Str());
}

void MoveStation(int32_t pbNo, int32_t station, int32_t toPbNo, int32_t toStation) {
  Station(pbNo, station);
  ASSERT_GE(PBCORE_MoveSlave(toPbNo, toStation), 0)
      << pbNo << "/" << station << " -> " << toPbNo << "/" << toStation << ": " << itest::LastErrorText();
}

void AddFileModule(int32_t pbNo, int32_t station, const char* file, int32_t moduleNo, int32_t gsdModuleNo) {
  Station(pbNo, station);
  Buffer name(file);
  ASSERT_GE(PBCORE_SetCurrentGSD_GetTreeViewPath(&name.text), 0) << file;
  Station(pbNo, station);
  ASSERT_GE(PBCORE_AddSlaveModule(moduleNo, gsdModuleNo), 1) << itest::LastErrorText();
}

struct MendCase {
  const char* name;
  const char* file;
  const char* revision;
  std::vector<Edit> edits;
  std::string marked;  // a mark before the mend holds this text
  std::function<void()> mend;
  std::vector<Edit> gsdEdits = {};
};

// Each kind of mark the reference lists, made by a fixture, a GSD revision or
// an edited copy, and mended by the calls the reference names for it.
TEST_F(MendingMarks, EachKindOfMarkIsMendedByItsCall) {
  const std::string station3 = "<Address Value=\"3\"/>";
  const std::string station4 = "<Address Value=\"4\"/>";
  const std::vector<MendCase> cases = {
      {"parameter references the file does not have: the bytes set again",
       "prm_bytes_edited.xml",
       nullptr,
       {},
       "defines no parameter 99",
       [] {
         for (int32_t station : {3, 4, 5, 6}) {
           Station(1, station);
           Buffer bytes("0@1@0");
           ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, &bytes.text), 0) << station << ": " << itest::LastErrorText();
         }
       }},
      {"parameter bytes reset to the file's defaults",
       "prm_bytes_by_calls.xml",
       nullptr,
       {},
       "parameter bytes where the GSD file",
       [] {
         ResetParameters(1, 3, 0);
         ResetParameters(1, 4, 0);
       }},
      {"constant bits broken: any value set rebuilds the bytes",
       "gsd_revision_base.xml",
       nullptr,
       {{station3, "<Value Value=\"0\"/>", "<Value Value=\"1\"/>"},
        {station3, "<m_FinalUserPrmData Value=\"0x00 0x01 0x00\"/>", "<m_FinalUserPrmData Value=\"0x05 0x01 0x00\"/>"}},
       "a constant bit of parameter byte",
       [] {
         Station(1, 3);
         Buffer name;
         ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(0, &name.text), 3);
         Buffer def;
         ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(2, &def.text), 0);
         ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(2), 1) << itest::LastErrorText();
       }},
      {"Diag_Update_Delay past its field: the DP-V1 data set again",
       "gsd_revision_base.xml",
       nullptr,
       {{station3, "<Diag_Update_Delay Value=\"0\"/>", "<Diag_Update_Delay Value=\"3000000000\"/>"}},
       "the diagnosis update delay",
       [] { Dpv1DataAgain(1, 3); }},
      {"switches other than 0 or 1",
       "gsd_revision_base.xml",
       nullptr,
       {{station3, "<WDogBit Value=\"1\"/>", "<WDogBit Value=\"3000000000\"/>"},
        {station3, "<Process_Alarm_supp Value=\"0\"/>", "<Process_Alarm_supp Value=\"7\"/>"},
        {station3, "<Active Value=\"1\"/>", "<Active Value=\"2\"/>"}},
       "the switch \"Watchdog\" holds 3000000000",
       [] {
         SlaveSet(1, 3, SLAVE_WDOGBIT, "1");
         SlaveSet(1, 3, SLAVE_ACTIVATE, "1");
         SlaveSet(1, 3, SLAVE_DPV1_DATA, "0@0@0@0@0@0@0@0@0");
       }},
      {"a group the revised file has no mode for",
       "gsd_revision_base.xml",
       "no_sync_mode",
       {},
       "sync",
       [] { SlaveSet(1, 3, SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"); }},
      {"a rate the revised file does not support",
       "gsd_revision_base.xml",
       "no_1.5M",
       {},
       "does not support",
       [] { MasterSet(1, PBMASTER_BAUD, "4"); }},
      {"a module past the revised Max_Module",
       "gsd_revision_base.xml",
       "max_module_3",
       {},
       "slot",
       [] { RemoveModule(1, 4, 5); }},
      {"a module outside the revised slots stops no module put into a slot",
       "gsd_revision_base.xml",
       "max_module_3",
       {},
       "slot",
       [] {
         AddFileModule(1, 4, "ZEP0B11.GSD", 4, 1);
         RemoveModule(1, 4, 5);
       }},
      {"input bytes past the revised Max_Input_Len",
       "gsd_revision_base.xml",
       "max_input_len_4",
       {},
       "input bytes, more than the 4",
       [] { RemoveModule(1, 4, 3); }},
      {"parameter bytes past the revised Max_User_Prm_Data_Len",
       "gsd_revision_base.xml",
       "max_user_prm_len_2",
       {},
       "parameter bytes, more than the 2",
       [] {
         RemoveModule(1, 4, 5);
         RemoveModule(1, 4, 3);
       }},
      {"a compact station holding several modules",
       "gsd_revision_base.xml",
       nullptr,
       {},
       "compact station",
       [] {
         RemoveModule(1, 4, 5);
         RemoveModule(1, 4, 3);
         Station(1, 4);
         ASSERT_GE(PBCORE_MoveSlaveModule(1, 2), 0) << itest::LastErrorText();
       },
       {{"ZEP0B11.GSD", "Modular_Station     = 1", "Modular_Station     = 0"}}},
      {"a station address twice on a MultiMasterDP bus",
       "hot_standby_multimaster.xml",
       nullptr,
       {{"<PROFIBUS BusNo=\"1\">", "<HotStandby Value=\"1\"/>", "<HotStandby Value=\"0\"/>"},
        {"<PROFIBUS BusNo=\"1\">", "<Address Value=\"5\"/>", "<Address Value=\"3\"/>"}},
       "bus profile Multi-master DP",
       [] { MoveStation(2, 3, 2, 6); }},
      {"a master system without its master's GSD file: its marked station cut and pasted out",
       "Line1.xml",
       nullptr,
       {},
       "the master module's GSD file is not named",
       [] {
         Station(2, 9);
         ASSERT_EQ(PBCORE_CutSlave(), 1) << itest::LastErrorText();
         Buffer answer;
         // The station's own mark (no parameter bytes) goes with it.
         ASSERT_EQ(PBCORE_TestPasteSlave(1, 9, &answer.text), 0) << itest::LastErrorText();
         ASSERT_GE(PBCORE_PasteSlave(1, 9, &answer.text), 0) << itest::LastErrorText();
         ASSERT_GE(PBCORE_RemMaster(2), 0) << itest::LastErrorText();
         ResetParameters(1, 9, 0);
         // The drive has no module: one of its file's.
         AddFileModule(1, 9, "ZEP0B12.GSD", 1, 3);
         // The rest of the file's marks, as the fixture test mends them.
         RemoveModule(1, 5, 2);
         RemoveModule(1, 5, 1);
         AddFileModule(1, 5, "ZEP0B10.GSD", 1, 1);
         ResetParameters(1, 5, 0);
         ResetParameters(1, 7, 0);
         RemoveModule(1, 7, 1);
         AddFileModule(1, 7, "ZEP0B11.GSD", 2, 1);
       }},
      {"a master system without its master's GSD file: the file named in place",
       "Line1.xml",
       nullptr,
       {},
       "the master module's GSD file is not named",
       [] {
         Buffer file("ZEPF0A1C.GSD");
         ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&file.text), 1);
         Buffer changes;
         ASSERT_EQ(PBCORE_SetMasterGSDFile(2, 0, &changes.text), 1) << itest::LastErrorText();
         // Its rate and profile name none: set as the master dialog offers them.
         MasterSet(2, PBMASTER_BAUD, "6");
         MasterSet(2, PBMASTER_PROFILE, "0");
         ResetParameters(2, 9, 0);
         AddFileModule(2, 9, "ZEP0B12.GSD", 1, 3);
         // The rest of the file's marks, as the fixture test mends them.
         RemoveModule(1, 5, 2);
         RemoveModule(1, 5, 1);
         AddFileModule(1, 5, "ZEP0B10.GSD", 1, 1);
         ResetParameters(1, 5, 0);
         ResetParameters(1, 7, 0);
         RemoveModule(1, 7, 1);
         AddFileModule(1, 7, "ZEP0B11.GSD", 2, 1);
       }},
      {"a total TTR past its field",
       "gsd_revision_base.xml",
       nullptr,
       {{"<Master>", "<Profile Value=\"0\"/>", "<Profile Value=\"3\"/>"},
        {"<Master>", "<mRecord_Delta_TTR Value=\"0\"/>", "<mRecord_Delta_TTR Value=\"16770000\"/>"}},
       "total Ttr",
       [] { MasterSet(1, PBMASTER_BUSPAR, "300 11 150 0 1 10 1 126 0 20000 200"); }},
  };
  for (const MendCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCatalog(c.revision, c.gsdEdits);
    Load(c.file, c.edits);
    const std::vector<Mark> before = Marks();
    ASSERT_FALSE(before.empty()) << "no mark to mend";
    bool found = false;
    for (const Mark& m : before) found = found || m.text.find(c.marked) != std::string::npos;
    EXPECT_TRUE(found) << "no mark holds \"" << c.marked << "\":\n" << Listed(before);
    c.mend();
    const std::vector<Mark> after = Marks();
    EXPECT_TRUE(after.empty()) << "marks left after the mend:\n" << Listed(after);
    SaveReopenAndDownload();
    StopEngine();
  }
}

// A module of the station's file added at `moduleNo`: the call's answer.
int32_t AddModule(int32_t pbNo, int32_t station, const char* file, int32_t moduleNo, int32_t gsdModuleNo) {
  if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
  Buffer name(file);
  if (PBCORE_SetCurrentGSD_GetTreeViewPath(&name.text) < 0) return -101;
  if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
  return PBCORE_AddSlaveModule(moduleNo, gsdModuleNo);
}

int32_t SetGroups(int32_t pbNo, int32_t station, const std::string& groups) {
  if (PBCORE_SetActiveSlave(pbNo, station) < 0) return -100;
  Buffer text(groups);
  return PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, &text.text);
}

struct WorseCase {
  const char* name;
  const char* revision;
  std::vector<Edit> gsdEdits;
  std::function<int32_t()> change;
  int32_t refusal;     // 0: the change is taken
  std::string reason;  // the refusal's reason, or a mark after the change taken, holds this
};

// A rule broken already is not broken further: a change that adds to what is
// past the rule (a module more in a compact station, bytes more past a
// length, another group without its mode) is refused with the rule's reason
// and changes no mark; one that keeps it as far broken, or mends some of it,
// is taken.
TEST_F(MendingMarks, ABrokenRuleIsNotBrokenFurther) {
  const std::vector<Edit> compact = {{"ZEP0B11.GSD", "Modular_Station     = 1", "Modular_Station     = 0"}};
  const std::vector<WorseCase> cases = {
      {"a module added to the compact station of 3", nullptr, compact,
       [] { return AddModule(1, 4, "ZEP0B11.GSD", 6, 3); }, PBCORE_ERR_MODULE_LIMITS,
       "station 4: holds 4 modules, where the GSD file ZEP0B11.GSD describes a compact station"},
      {"a module added to its free slot", nullptr, compact, [] { return AddModule(1, 4, "ZEP0B11.GSD", 4, 3); },
       PBCORE_ERR_MODULE_LIMITS, "holds 4 modules"},
      {"a module of it removed", nullptr, compact,
       [] {
         if (PBCORE_SetActiveSlave(1, 4) < 0) return -100;
         return PBCORE_RemSlaveModule(5);
       },
       0, "holds 2 modules"},
      {"input bytes added past Max_Input_Len",
       "max_input_len_4",
       {},
       [] { return AddModule(1, 4, "ZEP0B11.GSD", 4, 1); },
       PBCORE_ERR_MODULE_LIMITS,
       "6 input bytes are more than the 4 that the GSD file ZEP0B11.GSD allows"},
      {"output bytes added beside the inputs past Max_Input_Len",
       "max_input_len_4",
       {},
       [] { return AddModule(1, 4, "ZEP0B11.GSD", 4, 3); },
       0,
       "input bytes, more than the 4"},
      {"the station in a sync group more",
       "no_sync_mode",
       {},
       [] {
         Buffer groups("1@0@1@0@0@0@0@0");
         if (PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, &groups.text) < 0) return -100;
         return SetGroups(1, 3, "1@0@1@0@0@0@0@0");
       },
       PBCORE_ERR_GROUP_NOT_SUPPORTED,
       "group 3 is a sync group"},
      {"the station in a group that is no sync group",
       "no_sync_mode",
       {},
       [] { return SetGroups(1, 3, "1@1@0@0@0@0@0@0"); },
       0,
       "group 1 is a sync group"},
  };
  for (const WorseCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCatalog(c.revision, c.gsdEdits);
    Load("gsd_revision_base.xml", {});
    const std::vector<Mark> before = Marks();
    ASSERT_FALSE(before.empty());
    const int32_t result = c.change();
    if (c.refusal != 0) {
      EXPECT_EQ(result, c.refusal);
      EXPECT_NE(itest::LastErrorText().find(c.reason), std::string::npos) << itest::LastErrorText();
      EXPECT_EQ(Listed(Marks()), Listed(before));
    } else {
      EXPECT_GE(result, 0) << itest::LastErrorText();
      const std::string after = Listed(Marks());
      EXPECT_NE(after.find(c.reason), std::string::npos) << after;
    }
    StopEngine();
  }
}

// A station in sync groups 3 and 8 of a file revised without sync mode: the
// note and the mark name both groups, and the one left once the other goes.
TEST_F(MendingMarks, AGroupMarkNamesEveryGroupThatBreaksIt) {
  StartWithCatalog("no_sync_mode");
  const std::vector<std::string> notes =
      Load("gsd_revision_base.xml",
           {{"<Master>", "<mRecord_Group_Sync Value=\"00000001\"/>", "<mRecord_Group_Sync Value=\"10000100\"/>"},
            {"<Address Value=\"3\"/>", "<Group_Ident Value=\"00000001\"/>", "<Group_Ident Value=\"10000100\"/>"}});
  const std::string reason = "station 3: groups 3 and 8 are sync groups, and the station's GSD file has no sync mode";
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(reason), std::string::npos) << notes[0];
  std::vector<Mark> marks = Marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NE(marks[0].text.find(reason), std::string::npos) << marks[0].text;
  ASSERT_EQ(SetGroups(1, 3, "0@0@0@0@0@0@0@1"), 1) << itest::LastErrorText();
  marks = Marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NE(marks[0].text.find("station 3: group 8 is a sync group"), std::string::npos) << marks[0].text;
}

// The marks of one station's modules, as module number and text.
std::vector<std::pair<int32_t, std::string>> ModuleMarks(const std::vector<Mark>& marks, int32_t pbNo,
                                                         int32_t station) {
  std::vector<std::pair<int32_t, std::string>> of;
  for (const Mark& m : marks)
    if (m.pbNo == pbNo && m.station == station && m.module > 0) of.emplace_back(m.module, m.text);
  return of;
}

std::vector<std::string> InputTagNames(int32_t moduleNo) {
  std::vector<std::string> names;
  Buffer tag;
  for (int32_t n = PBCORE_GetFirstTag(moduleNo, INPUT_TAG, &tag.text); n > 0 && names.size() < 100;
       n = PBCORE_GetNextTag(&tag.text))
    names.push_back(tag.Str().substr(0, tag.Str().find('@')));
  return names;
}

// Line1.xml's station 7 (ZEP0B11, slots from 1) holds a nameless module of no
// bytes in slot 0, before its first slot, whose input tags "Torque" and
// "Mode" lie past its bytes. Moving it into a free slot keeps those breaks as
// they were, so the move is taken and the tags go along, marked where they
// land; moving it back is taken too, a copy in front of it is not. A catalog
// module added where it stands goes in front of it, and in its slot the
// module is replaced by one of the file's, which keeps the tag its bytes
// hold.
TEST_F(MendingMarks, AModuleOutsideTheSlotsMovesIntoOneWithItsMarkedTags) {
  StartWithCatalog(nullptr);
  Load("Line1.xml", {});
  const std::vector<Mark> loaded = Marks();
  const auto before = ModuleMarks(loaded, 1, 7);
  ASSERT_EQ(before.size(), 2u) << Listed(loaded);
  EXPECT_EQ(before[0].first, 1);
  EXPECT_NE(before[0].second.find("input tag 1 \"Torque\""), std::string::npos) << before[0].second;

  Station(1, 7);
  ASSERT_EQ(PBCORE_MoveSlaveModule(2, 1), 1) << itest::LastErrorText();
  EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 2);
  EXPECT_EQ(InputTagNames(2), (std::vector<std::string>{"Torque", "Mode"}));
  EXPECT_TRUE(InputTagNames(1).empty());
  const std::vector<Mark> moved = Marks();
  const auto after = ModuleMarks(moved, 1, 7);
  ASSERT_EQ(after.size(), 2u) << Listed(moved);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].first, 2) << after[i].second;
    // The same reason, now of the module in slot 1.
    EXPECT_EQ(after[i].second.substr(after[i].second.find(", input tag")),
              before[i].second.substr(before[i].second.find(", input tag")));
  }
  EXPECT_EQ(moved.size(), loaded.size()) << Listed(moved);

  // Back where it stood: the same marks as loaded.
  ASSERT_EQ(PBCORE_MoveSlaveModule(1, 2), 1) << itest::LastErrorText();
  EXPECT_EQ(Listed(Marks()), Listed(loaded));
  EXPECT_EQ(InputTagNames(1), (std::vector<std::string>{"Torque", "Mode"}));
  // A copy in front of it would hold tags past its bytes of its own: the
  // module pushed on takes its marks along, and the copy's are new.
  EXPECT_EQ(PBCORE_CopySlaveModule(1, 1), PBCORE_ERR_OUTSIDE_IO_DATA);
  EXPECT_NE(itest::LastErrorText().find("slot 0 (module without a name), input tag 1"), std::string::npos)
      << itest::LastErrorText();
  EXPECT_EQ(Listed(Marks()), Listed(loaded));

  // A catalog module is not put in slot 0, in place or in front.
  Buffer name("ZEP0B11.GSD");
  ASSERT_GE(PBCORE_SetCurrentGSD_GetTreeViewPath(&name.text), 0);
  Station(1, 7);
  Buffer dropped;
  EXPECT_EQ(PBCORE_ReplaceSlaveModule(1, 5, 1, &dropped.text), PBCORE_ERR_MODULE_LIMITS);
  EXPECT_NE(itest::LastErrorText().find("begin at 1"), std::string::npos) << itest::LastErrorText();

  // A catalog module put where it stands in slot 1 goes in front of it, not
  // over it: the tags stay, with the module, in slot 2.
  ASSERT_EQ(PBCORE_MoveSlaveModule(2, 1), 1) << itest::LastErrorText();
  ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 3) << itest::LastErrorText();
  EXPECT_EQ(InputTagNames(3), (std::vector<std::string>{"Torque", "Mode"}));
  ASSERT_EQ(ModuleMarks(Marks(), 1, 7).size(), 2u) << Listed(Marks());
  EXPECT_EQ(ModuleMarks(Marks(), 1, 7)[0].first, 3);

  // In a slot it is replaced by "AI 2 x U/I 12 bit" (4 input bytes): "Torque"
  // (bytes 0..3) stays, unmarked; "Mode" (byte 4) is dropped and said so.
  ASSERT_EQ(PBCORE_ReplaceSlaveModule(3, 5, 0, &dropped.text), 1) << itest::LastErrorText();
  EXPECT_EQ(dropped.Str(), "tag Mode");
  EXPECT_EQ(InputTagNames(3), std::vector<std::string>{"Torque"});
  EXPECT_TRUE(ModuleMarks(Marks(), 1, 7).empty()) << Listed(Marks());
}

// Line1.xml's station 7 as its windows show it: its nameless module that
// holds tags is named as the module list names it, not as a free slot; the
// length of its own parameter bytes names the file's defaults, which mend
// it; its tag of a legacy type is noted where it stands.
TEST_F(MendingMarks, Line1sStationSevenIsNamedAsItsWindowsShowIt) {
  StartWithCatalog(nullptr);
  const std::vector<std::string> notes = Load("Line1.xml", {});
  const std::string where = "master system 1 (BusNo 0), station 7, slot 0 (module without a name), input tag 1: ";
  EXPECT_NE(std::find(notes.begin(), notes.end(), where + "Tag: Torque VariantType: 3 -> DataType: DINT"), notes.end())
      << ::testing::PrintToString(notes);
  for (const std::string& note : notes) EXPECT_EQ(note.find("free slot"), std::string::npos) << note;

  const std::vector<Mark> marks = Marks();
  const auto modules = ModuleMarks(marks, 1, 7);
  ASSERT_FALSE(modules.empty()) << Listed(marks);
  for (const auto& [module, text] : modules) {
    EXPECT_EQ(module, 1);
    EXPECT_EQ(text.rfind("station 7, slot 0 (module without a name), input tag ", 0), 0u) << text;
  }
  Station(1, 7);
  Buffer name("kept");
  EXPECT_EQ(PBCORE_GetSlaveModuleName(1, &name.text), 1);
  EXPECT_EQ(name.Str(), "");  // the module list shows it as a module without a name

  const std::string length =
      "station 7: holds 0 parameter bytes where the GSD file ZEP0B11.GSD gives the station 2; "
      "the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the program's File defaults";
  const auto own = [](const std::vector<Mark>& all) {
    std::vector<std::string> texts;
    for (const Mark& m : all)
      if (m.pbNo == 1 && m.station == 7 && m.module == 0) texts.push_back(m.text);
    return texts;
  };
  const std::vector<std::string> before = own(marks);
  EXPECT_NE(std::find(before.begin(), before.end(), length), before.end()) << Listed(marks);
  // The station's nameless module carries no bytes: the station sends no
  // data, and is marked for it as a whole.
  const std::string noData =
      "station 7: has no modules with input or output data, and a station without them is not downloaded";
  EXPECT_NE(std::find(before.begin(), before.end(), noData), before.end()) << Listed(marks);
  // The mend it names, which mends the layout of its parameters as well.
  Station(1, 7);
  Buffer defaults("");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, &defaults.text), 0) << itest::LastErrorText();
  EXPECT_EQ(own(Marks()), std::vector<std::string>{noData}) << Listed(Marks());
}

struct FixtureMend {
  const char* file;
  const char* revision;
  std::function<void()> mend;  // nothing for a file that opens unmarked
};

// Every project file of an earlier version and every GSD revision of the
// suite, mended through the calls alone: saved and opened again, it holds no
// mark and gives no note, and each master system downloads.
TEST_F(MendingMarks, EveryLegacyFixtureAndRevisionIsMendedByTheCalls) {
  const auto groupsOff = [](int32_t pbNo, int32_t station) {
    return [=] { SlaveSet(pbNo, station, SLAVE_GROUP_IDENT, "0@0@0@0@0@0@0@0"); };
  };
  const std::vector<FixtureMend> fixtures = {
      {"plant.xml", nullptr, {}},
      {"program_four_stations.xml", nullptr, {}},
      {"program_two_rates.xml", nullptr, {}},
      {"gsd_revision_base.xml", nullptr, {}},
      {"long_texts.xml", nullptr, {}},
      {"empty_group_and_watchdog.xml", nullptr, {}},
      {"titles_equal_within_bound.xml", nullptr, [] { MasterSet(2, PBTITEL, "Line 2"); }},
      {"titles_outside_latin1.xml", nullptr, [] { MasterSet(2, PBTITEL, "Line 2"); }},
      {"paste_into_sync_group.xml", nullptr, groupsOff(1, 8)},
      {"program_paste_into_sync_group.xml", nullptr, groupsOff(1, 7)},
      {"move_to_rate_not_supported.xml", nullptr, [] { MoveStation(2, 6, 1, 20); }},
      {"move_into_sync_group.xml", nullptr, groupsOff(2, 6)},
      {"hot_standby_multimaster.xml", nullptr, [] { MasterSet(2, PBMASTER_HOT_STANDBY, "0"); }},
      {"module_slots_and_tags.xml", nullptr,
       [] {
         RemoveModule(1, 4, 10);
         // Station 5's one module, past the slots, moved into one.
         MoveModule(1, 5, 10, 2);
         // The encoder's one module, its tag past its bytes, goes, and the
         // file's module takes its place: a station without one is not
         // downloaded.
         RemoveModule(1, 6, 1);
         AddFileModule(1, 6, "ZEP0B13.GSD", 1, 1);
         // The module in slot 0, before the first slot, moved into a slot.
         MoveModule(1, 7, 1, 3);
       }},
      {"prm_bytes_by_calls.xml", nullptr,
       [] {
         ResetParameters(1, 3, 0);
         ResetParameters(1, 4, 0);
       }},
      {"prm_bytes_edited.xml", nullptr,
       [] {
         for (int32_t station : {3, 4, 5, 6}) ResetParameters(1, station, 0);
       }},
      {"cfgdata_empty.xml", nullptr, [] { RemoveModule(1, 4, 3); }},
      {"Line1.xml", nullptr,
       [] {
         // Station 5, a compact ZEP0B10 holding two modules its file does not
         // define and two parameter bytes: the modules go, the file's one comes,
         // the parameters are the file's.
         RemoveModule(1, 5, 2);
         RemoveModule(1, 5, 1);
         AddFileModule(1, 5, "ZEP0B10.GSD", 1, 1);
         ResetParameters(1, 5, 0);
         // Station 7, a ZEP0B11 saved without its own parameter bytes, with a
         // nameless module whose tags lie past its no bytes.
         ResetParameters(1, 7, 0);
         RemoveModule(1, 7, 1);
         AddFileModule(1, 7, "ZEP0B11.GSD", 2, 1);
         // Master system 2 has no master module's file: its station (without
         // its parameter bytes and modules too) moves to master system 1, and
         // the master system goes.
         MoveStation(2, 9, 1, 9);
         ResetParameters(1, 9, 0);
         AddFileModule(1, 9, "ZEP0B12.GSD", 1, 3);
         ASSERT_GE(PBCORE_RemMaster(2), 0) << itest::LastErrorText();
       }},
      {"extreme_values.xml", nullptr,
       [] {
         MasterSet(1, PBMASTER_BAUD, "6");
         // The module in slot 0, before the first slot.
         RemoveModule(1, 4, 1);
       }},
      {"gsd_revision_base.xml", "no_1.5M", [] { MasterSet(1, PBMASTER_BAUD, "4"); }},
      {"gsd_revision_base.xml", "max_module_3", [] { RemoveModule(1, 4, 5); }},
      {"gsd_revision_base.xml", "max_input_len_4", [] { RemoveModule(1, 4, 3); }},
      {"gsd_revision_base.xml", "max_user_prm_len_2",
       [] {
         RemoveModule(1, 4, 5);
         RemoveModule(1, 4, 3);
       }},
      {"gsd_revision_base.xml", "no_sync_mode", groupsOff(1, 3)},
      // A file that breaks its own parameter length: no station of it keeps
      // the rules, so the station goes.
      {"gsd_revision_base.xml", "own_prm_past_max",
       [] {
         Station(1, 3);
         ASSERT_EQ(PBCORE_RemSlave(), 1) << itest::LastErrorText();
       }},
  };
  for (const FixtureMend& f : fixtures) {
    SCOPED_TRACE(std::string(f.file) + (f.revision ? std::string(" with ") + f.revision : std::string()));
    StartWithCatalog(f.revision);
    Load(f.file, {});
    const std::vector<Mark> before = Marks();
    if (!f.mend) {
      EXPECT_TRUE(before.empty()) << Listed(before);
    }
    if (f.mend) f.mend();
    const std::vector<Mark> after = Marks();
    EXPECT_TRUE(after.empty()) << "marks left after the mend:\n" << Listed(after);
    SaveReopenAndDownload();
    StopEngine();
  }
}

}  // namespace
