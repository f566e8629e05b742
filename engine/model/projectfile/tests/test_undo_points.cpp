// An undo point ends with what it copied. The master dialog's undo, the group
// overview's cancel, the parameters' undo and the tags' undo each put back a
// copy of part of the project: after a load, or once the master system or the
// station the copy was taken of is removed or replaced, the copy belongs to a
// project or a station that is gone. Its undo then changes nothing and
// answers why; the project is byte for byte what a save wrote before it.
#include <filesystem>
#include <functional>

#include "ProjectFileTestSupport.h"
#include "model/CursorGuard.h"
#include "model/projectfile/ProjectFile.h"

namespace pb::test {
namespace {

class UndoPointTest : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    for (const auto& file : std::filesystem::directory_iterator(TRELLAN_DEMO_GSD_DIR)) {
      const std::string target = catalog() + "/" + file.path().filename().string();
      std::filesystem::copy_file(file.path(), target);
      Text path(target);
      ASSERT_EQ(PBCORE_Install(path.t()), 1) << target;
    }
  }

  // The project as a save writes it.
  std::string Bytes() {
    const CursorGuard cursor(engine());
    return BuildProjectFileBytes(engine(), "GSD", std::string("1.0.0"));
  }
  void AddDemoMaster(int32_t pbNo, int32_t station) {
    MakeCurrent("ZEPF0A1C.GSD");
    Text name("Line " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, name.t()), 1);
  }
  // The modular station at `address` of master system `pbNo`, with a DI 8 in
  // its first slot, module kModule.
  static constexpr int32_t kModule = 2;
  void AddModularStation(int32_t pbNo, int32_t address = 4) {
    AddSlave(pbNo, address, "ZEP0B11.GSD", "Modular I/O");
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    ASSERT_EQ(PBCORE_AddSlaveModule(kModule, GsdModuleNo("ZEP0B11.GSD", "DI 8 x DC 24 V")), kModule);
  }
  int32_t AddTag(const std::string& text) {
    Text t(text);
    t.text.length = 0;  // read up to its NUL
    return PBCORE_AddModuleTag(kModule, INPUT_TAG, t.t());
  }
  int32_t SetMaster(int32_t pbNo, int32_t id, const std::string& value) {
    Text t(value);
    return PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, t.t());
  }
  std::string SaveToFile(const std::string& name) {
    std::string saved;
    EXPECT_EQ(Save(SaveText(dir() + "/" + name), &saved), 0);
    return saved;
  }
  // `file` of the catalog replaced by a revision, as a user installs one:
  // taken out of the catalog and the revised file installed.
  void Revise(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(catalog() + "/" + file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteFile(catalog() + "/" + file, text);
    Text name(file);
    ASSERT_EQ(PBCORE_DeInstall(name.t()), 1);
    Text path(catalog() + "/" + file);
    ASSERT_GE(PBCORE_Install(path.t()), 1);
  }
  // The undo refused, naming `why`, and the project as it was.
  void ExpectRefusedUnchanged(const std::function<int32_t()>& undo, const std::string& why) {
    const std::string before = Bytes();
    EXPECT_LT(undo(), 0);
    EXPECT_NE(engine().error.Snapshot().lastErrorText.find(why), std::string::npos)
        << engine().error.Snapshot().lastErrorText;
    EXPECT_EQ(FirstDifference(before, Bytes()), "");
  }

  void RemoveAllMasters() {
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
      if (Master(pbNo).IsUsed()) {
        ASSERT_EQ(PBCORE_RemMaster(pbNo), 1);
      }
    }
  }

  // A project of master system 1 with its modular station at 4, in place of any other.
  void StartProject() {
    RemoveAllMasters();
    AddDemoMaster(1, 1);
    AddModularStation(1);
  }

  struct UndoPoint {
    const char* what;
    std::function<void()> take;     // on the project of master system 1 with its station at 4
    std::function<void()> change;   // what the undo would put back
    std::function<int32_t()> undo;  // the station at 4 selected first where the undo works on it
    bool ofStation;                 // taken of the station, not of whole master systems
  };
  std::vector<UndoPoint> UndoPoints() {
    const auto select = [] { return PBCORE_SetActiveSlave(1, 4); };
    return {
        {"the master dialog's", [] { ASSERT_EQ(PBCORE_SaveMasterProp(1), 0); },
         [this] { ASSERT_EQ(SetMaster(1, PBMASTER_NAME, "Renamed"), 1); },
         [] { return PBCORE_UndoMaPropModifications(); }, false},
        {"the group overview's", [] { ASSERT_EQ(PBCORE_OpenGroupOverview(), 0); },
         [this] { ASSERT_EQ(SetMaster(1, PBMASTER_GROUP_SYNC, "1@0@0@0@0@0@0@0"), 1); },
         [] { return PBCORE_CancelGroupOverview(); }, false},
        {"the parameters'",
         [select] {
           ASSERT_GE(select(), 0);
           ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(0), 1);
         },
         [select] {
           // "Station diagnosis" disabled.
           ASSERT_GE(select(), 0);
           Text name;
           ASSERT_GE(PBCORE_GetFirstUserPrmDataRefText(0, name.t()), 1);
           Text def;
           ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(1, def.t()), 0);
           ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(0), 1);
         },
         [select] {
           select();
           return PBCORE_UndoUserPrmDataModifications();
         },
         true},
        {"the tags'",
         [select] {
           ASSERT_GE(select(), 0);
           ASSERT_EQ(PBCORE_SaveTagDef(kModule), 0);
         },
         [this, select] {
           ASSERT_GE(select(), 0);
           ASSERT_EQ(AddTag("Added@1@0@0@0@0@0@0"), 1);
         },
         [select] {
           select();
           return PBCORE_UndoTagMod(kModule);
         },
         true},
    };
  }
};

// The sequence random calls met: the master dialog's copy of a project with
// a second master system, that master system removed, the project saved and
// closed, a revised catalog installed and the file loaded. The undo answered
// a refusal, yet put the old project's master system 2 into the loaded one.
TEST_F(UndoPointTest, TheMasterDialogsUndoBringsNoMasterSystemOfAProjectThatIsGone) {
  AddDemoMaster(1, 1);
  AddModularStation(1);
  AddDemoMaster(2, 2);
  ASSERT_EQ(PBCORE_SaveMasterProp(1), 0);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  ASSERT_EQ(PBCORE_RemMaster(2), 1);
  const std::string saved = SaveToFile("Project.xml");
  ASSERT_EQ(PBCORE_RemMaster(1), 1);
  Revise("ZEP0B11.GSD", "Max_User_Prm_Data_Len = 12", "Max_User_Prm_Data_Len = 2");
  ASSERT_EQ(Load(saved), 1);
  int32_t station = 0;
  Text name;
  ASSERT_EQ(PBCORE_GetMaster(2, &station, name.t()), -1);
  ExpectRefusedUnchanged([] { return PBCORE_UndoMaPropModifications(); }, "removed");
  EXPECT_EQ(PBCORE_GetMaster(2, &station, name.t()), -1);
}

// Each undo point taken, the project changed, saved and loaded again: the
// undo would put the old project's copy into the loaded one.
TEST_F(UndoPointTest, ALoadEndsEveryUndoPoint) {
  for (const UndoPoint& point : UndoPoints()) {
    SCOPED_TRACE(point.what);
    StartProject();
    point.take();
    point.change();
    const std::string saved = SaveToFile("Changed.xml");
    ASSERT_EQ(Load(saved), 1);
    for (Text line; PBCORE_LoadXML_GetLoadInfo(line.t()) == 0; line = Text()) {
    }
    ExpectRefusedUnchanged(point.undo, "loaded");
  }
}

// Each undo point taken, and what it copied then removed and built anew at
// the same place: its master system (every undo point), or its station (the
// parameters' and the tags'). The copy is of what is gone.
TEST_F(UndoPointTest, TheRemovalOfWhatAnUndoPointCopiedEndsIt) {
  struct Removal {
    const char* what;
    bool ofStation;
    std::function<void()> remove;
    const char* why;
  };
  const Removal removals[] = {
      {"its master system", false,
       [this] {
         ASSERT_EQ(PBCORE_RemMaster(1), 1);
         AddDemoMaster(1, 1);
         AddModularStation(1);
       },
       "master system"},
      {"its station", true,
       [this] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
         ASSERT_EQ(PBCORE_RemSlave(), 1);
         AddModularStation(1);
       },
       "station"},
  };
  for (const Removal& removal : removals) {
    for (const UndoPoint& point : UndoPoints()) {
      if (removal.ofStation && !point.ofStation) continue;
      SCOPED_TRACE(std::string(point.what) + ", " + removal.what);
      StartProject();
      point.change();
      point.take();
      removal.remove();
      ExpectRefusedUnchanged(point.undo, removal.why);
    }
  }
}

// The tags' copy goes back into the module it was taken of, not into the
// module of the same number of whatever station is selected at the undo.
TEST_F(UndoPointTest, TheTagsUndoPutsItsCopyIntoItsOwnModuleAlone) {
  AddDemoMaster(1, 1);
  AddModularStation(1);
  ASSERT_EQ(AddTag("Kept@1@0@0@0@0@0@0"), 1);
  ASSERT_EQ(PBCORE_SaveTagDef(kModule), 0);
  AddModularStation(1, 5);
  ExpectRefusedUnchanged([] { return PBCORE_UndoTagMod(kModule); }, "station 4");
  // Its own module again: the copy goes back.
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(AddTag("Added@1@0@1@0@1@0@0"), 1);
  EXPECT_EQ(PBCORE_UndoTagMod(kModule), 0) << engine().error.Snapshot().lastErrorText;
  EXPECT_EQ(Master(1).Slaves[0].Modules[kModule - 1].m_InputTagList.size(), 1u);
}

// An undo point that is still whole puts its copy back as before.
TEST_F(UndoPointTest, AnUndoPointStillWholeIsPutBack) {
  for (const UndoPoint& point : UndoPoints()) {
    SCOPED_TRACE(point.what);
    StartProject();
    const std::string before = Bytes();
    point.take();
    point.change();
    EXPECT_NE(Bytes(), before);
    EXPECT_GE(point.undo(), 0) << engine().error.Snapshot().lastErrorText;
    EXPECT_EQ(FirstDifference(before, Bytes()), "");
  }
}

}  // namespace
}  // namespace pb::test
