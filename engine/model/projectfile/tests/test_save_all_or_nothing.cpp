// A save replaces the project file and its download databases all together or
// not at all: a full disk or a name the file system refuses while any of them
// is written leaves every old file as it was and the project unsaved.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "ProjectFileTestSupport.h"
#include "model/projectfile/SaveFileSet.h"

namespace pb::test {
namespace {

class SaveAllOrNothingTest : public ProjectFileTest {
 protected:
  void TearDown() override {
    projectfile::SetSaveWriteFaultForTests({});
    ProjectFileTest::TearDown();
  }

  // Every file of a folder with its bytes.
  static std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
  }
};

TEST_F(SaveAllOrNothingTest, ABusTitleTooLongForAFileNameStillSaves) {
  BuildSmallProject();
  // Two titles far beyond a file name's length that part only at their end.
  const std::string longTitle(300, 'L');
  Master(1).PB_Name = longTitle + "A";
  Master(6).PB_Name = longTitle + "B";
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0) << engine().error.Snapshot().lastErrorText;
  EXPECT_EQ(PBCORE_Project_Changed(), 0);

  const std::string folder = dir() + "/Plant";
  const auto first = Files(folder);
  std::vector<std::string> databases;
  for (const auto& [name, bytes] : first) {
    if (name.ends_with(".ddb")) databases.push_back(name);
    EXPECT_LE(name.size(), 255u) << name;
  }
  ASSERT_EQ(databases.size(), 2u);
  EXPECT_EQ(first.size(), 3u);  // the project file and its two databases, nothing else
  for (const std::string& name : databases) EXPECT_TRUE(name.starts_with("Plant.xml_LLLL")) << name;

  // The next save writes the same names: no third database appears.
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(Files(folder), first);

  // The title itself is kept whole.
  RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
  ASSERT_EQ(Load(saved), 1);
  EXPECT_EQ(Master(1).PB_Name, longTitle + "A");
}

// A project file name long enough to leave its download databases no room in
// a file name: where the project file can be written, so can they.
TEST_F(SaveAllOrNothingTest, AProjectFileNameThatFitsLeavesRoomForItsDatabases) {
  BuildSmallProject();  // master systems "Hall A" and "Hall B"
  for (const size_t length : {230u, 240u, 251u}) {
    SCOPED_TRACE(length);
    const std::string base(length, 'P');
    const std::string folder = dir() + "/" + base;
    std::string saved;
    ASSERT_EQ(Save(SaveText(dir() + "/" + base + ".xml"), &saved), 0) << engine().error.Snapshot().lastErrorText;
    const auto first = Files(folder);
    ASSERT_EQ(first.size(), 3u);  // the project file and its two databases
    std::vector<std::string> databases;
    for (const auto& [name, bytes] : first)
      if (name.ends_with(".ddb")) databases.push_back(name);
    for (const std::string& name : databases) EXPECT_LE(name.size(), 255u - 4u) << name;  // room for ".tmp"
    ASSERT_EQ(databases.size(), 2u);
    // The titles stay readable; the project's part begins as the project file does.
    EXPECT_TRUE(databases[0].ends_with("_Hall A.ddb")) << databases[0];
    EXPECT_TRUE(databases[1].ends_with("_Hall B.ddb")) << databases[1];
    for (const std::string& name : databases) EXPECT_TRUE(name.starts_with(base.substr(0, 200))) << name;

    // The next save writes the same names, and clears what a save cut short left.
    WriteFile(folder + "/" + databases[0] + ".tmp", "partial");
    ASSERT_EQ(Save(SaveText(saved)), 0);
    EXPECT_EQ(Files(folder), first);
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    std::filesystem::remove_all(folder);
  }
}

// Beside a project name that had to be shortened, a usual title keeps its words.
TEST_F(SaveAllOrNothingTest, AUsualTitleStaysReadableBesideAShortenedProjectName) {
  BuildSmallProject();
  Master(1).PB_Name = "Master system 1, hall A";
  const std::string base(251, 'P');
  ASSERT_EQ(Save(SaveText(dir() + "/" + base + ".xml")), 0) << engine().error.Snapshot().lastErrorText;
  std::vector<std::string> readable;
  for (const auto& [name, bytes] : Files(dir() + "/" + base))
    if (name.ends_with("_Master system 1, hall A.ddb")) readable.push_back(name);
  ASSERT_EQ(readable.size(), 1u);
  EXPECT_LE(readable[0].size(), 255u - 4u);
}

TEST_F(SaveAllOrNothingTest, AFailureWhileAnyFileIsWrittenKeepsEveryOldFile) {
  struct Case {
    const char* what;
    const char* file;  // the temporary file that fails
    int error;         // injected while it is written; 0: a folder stands in its way
    const char* reason;
  };
  const Case cases[] = {
      {"disk full while the second database is written", "Plant.xml_Hall B.ddb.tmp", ENOSPC, "Hall B"},
      {"disk full while the first database is written", "Plant.xml_Hall A.ddb.tmp", ENOSPC, "Hall A"},
      {"disk full while the project file is written", "PlantNew.xml", ENOSPC, "/Plant/Plant.xml : "},
      {"a folder in the way of a database's temporary file", "Plant.xml_Hall B.ddb.tmp", 0, "Hall B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEngine();
    std::filesystem::remove_all(dir() + "/Plant");
    BuildSmallProject();
    std::string saved;
    ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
    const std::string folder = dir() + "/Plant";
    const auto before = Files(folder);
    ASSERT_EQ(before.size(), 3u);

    Master(1).Comment = "changed since";
    ASSERT_EQ(PBCORE_Project_Changed(), 1);
    const std::string failing = folder + "/" + c.file;
    if (c.error != 0) {
      projectfile::SetSaveWriteFaultForTests([&](const std::string& path) { return path == failing ? c.error : 0; });
    } else {
      std::filesystem::create_directories(failing + "/blocked");
    }
    std::string answer;
    EXPECT_EQ(Save(SaveText(saved), &answer), -26);
    EXPECT_EQ(answer, saved);
    const std::string why = engine().error.Snapshot().lastErrorText;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_NE(why.find(std::strerror(c.error != 0 ? c.error : EEXIST)), std::string::npos) << why;
    // The file the user knows: the project file or the .ddb, never the temporary one.
    EXPECT_EQ(why.find(c.file), std::string::npos) << why;

    // Byte for byte what the last good save wrote, and no temporary file left.
    const auto after = Files(folder);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_TRUE(after.at(name) == bytes) << name << FirstDifference(after.at(name), bytes);
    }
    EXPECT_EQ(PBCORE_Project_Changed(), 1);

    // Once the disk has room again the save goes through.
    projectfile::SetSaveWriteFaultForTests({});
    std::filesystem::remove_all(failing);
    ASSERT_EQ(Save(SaveText(saved)), 0);
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    EXPECT_NE(ReadFile(saved).find("changed since"), std::string::npos);
  }
}

// The renaming of the files is all or nothing as well: a database already put
// in place when the project file cannot be is taken back (one under a new bus
// title removed, one under an old title restored), so that a failed save leaves
// no file of its own.
TEST_F(SaveAllOrNothingTest, AFailedRenameTakesBackTheFilesRenamedBeforeIt) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string folder = dir() + "/Plant";
  const auto before = Files(folder);
  ASSERT_EQ(before.size(), 3u);

  Master(1).PB_Name = "Hall C";  // a database under a new name
  Master(6).Comment = "changed since";
  projectfile::SetSaveWriteFaultForTests([&](const std::string& path) { return path == saved ? EACCES : 0; });
  EXPECT_EQ(Save(SaveText(saved)), -26);
  const std::string why = engine().error.Snapshot().lastErrorText;
  EXPECT_NE(why.find("cannot replace " + saved), std::string::npos) << why;
  EXPECT_EQ(Files(folder), before);
  EXPECT_EQ(PBCORE_Project_Changed(), 1);

  projectfile::SetSaveWriteFaultForTests({});
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_TRUE(Files(folder).contains("Plant.xml_Hall C.ddb"));
  EXPECT_FALSE(Files(folder).contains("Plant.xml_Hall A.ddb"));
}

// A project file name taken by a folder fails the save before any file is
// put in place: neither the databases of the new titles nor any other file
// is left beside it.
TEST_F(SaveAllOrNothingTest, AProjectPathThatIsAFolderWritesNothingThatStays) {
  BuildSmallProject();
  const std::string folder = dir() + "/Plant";
  std::filesystem::create_directories(folder + "/Plant.xml/inside");
  EXPECT_EQ(Save(SaveText(dir() + "/Plant.xml")), -26);
  const std::string why = engine().error.Snapshot().lastErrorText;
  EXPECT_NE(why.find(std::strerror(EISDIR)), std::string::npos) << why;
  EXPECT_TRUE(Files(folder).empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/Plant.xml/inside"));
}

TEST_F(SaveAllOrNothingTest, AFailedFirstSaveLeavesTheProjectUnsaved) {
  BuildSmallProject();
  projectfile::SetSaveWriteFaultForTests([](const std::string& path) { return path.ends_with(".ddb.tmp") ? EIO : 0; });
  EXPECT_EQ(Save(SaveText(dir() + "/Plant.xml")), -26);
  // Not even the project's folder, which the save made, is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir() + "/Plant"));
  EXPECT_EQ(PBCORE_Project_Changed(), 1);
}

// A master whose records cannot be built (a slave's GSD file is no longer in
// the catalog) does not keep the project from being saved: the project file
// and the other databases are written, that master's database is not (an old
// one of its name goes), and the save answers success with a warning line
// naming the master system and why.
TEST_F(SaveAllOrNothingTest, AMasterWhoseRecordsCannotBeBuiltStillSavesTheProject) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  ASSERT_TRUE(Files(dir() + "/Plant").contains("Plant.xml_Hall A.ddb"));
  auto& library = engine().gsd.GsdLibrary;
  library.erase(library.begin() + engine().gsd.FindGsdLibraryEntry("meter96.gsd"));
  Master(1).Comment = "changed";
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), PBCORE_SAVED_WITH_WARNING);
  EXPECT_EQ(saved, dir() + "/Plant/Plant.xml");
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "master system 1 \"Hall A\": no download database is written: station 3: GSD file meter96.gsd is not "
            "installed; the project is saved and this master system is not downloaded until the file is installed "
            "or the station is replaced");
  EXPECT_EQ(PBCORE_Project_Changed(), 0);

  const auto files = Files(dir() + "/Plant");
  EXPECT_TRUE(files.contains("Plant.xml"));
  EXPECT_TRUE(files.contains("Plant.xml_Hall B.ddb"));
  EXPECT_FALSE(files.contains("Plant.xml_Hall A.ddb"));
  for (const auto& [name, bytes] : files) EXPECT_FALSE(name.ends_with(".tmp")) << name;

  RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
  ASSERT_EQ(Load(dir() + "/Plant/Plant.xml"), 1);
  EXPECT_EQ(Master(1).PB_Name, "Hall A");
  EXPECT_EQ(Master(1).Comment, "changed");
  EXPECT_EQ(Master(1).Slaves.size(), 2u);
}

// A project an earlier version saved with a master system whose master has no
// GSD file (the report's fixture, master system 2) opens marked; a save keeps
// it so, answers a warning for it, writes no database for it (removing a stale
// one), and the file opens again with the same marks. A save that fails for
// another reason writes nothing, the stale database included.
TEST_F(SaveAllOrNothingTest, AMasterSystemWithoutItsMastersGsdFileSavesAndOpensAlike) {
  ResetEngine();
  for (const auto& file : std::filesystem::directory_iterator(TRELLAN_DEMO_GSD_DIR)) {
    const std::string target = catalog() + "/" + file.path().filename().string();
    std::filesystem::copy_file(file.path(), target);
    Text path(target);
    ASSERT_GE(PBCORE_Install(path.t()), 0) << target;
  }
  const std::string folder = dir() + "/Line1";
  std::filesystem::create_directory(folder);
  const std::string project = folder + "/Line1.xml";
  std::filesystem::copy_file(std::string(PROJECTFILE_LEGACY_DIR) + "/Line1.xml", project);
  WriteFile(folder + "/Line1.xml_Line B.ddb", "stale");
  const auto marks = [] {
    std::vector<std::string> all;
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) {
      int32_t station = 0;
      int32_t module = 0;
      Text reason;
      for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, reason.t()); n > 0;
           n = PBCORE_GetNextMark(&station, &module, reason.t()))
        all.push_back(std::to_string(pbNo) + "/" + std::to_string(station) + "/" + std::to_string(module) + ": " +
                      reason.Str());
    }
    return all;
  };
  ASSERT_EQ(Load(project), 1);
  ASSERT_TRUE(Master(2).GSDFileName.empty());
  const std::vector<std::string> opened = marks();
  ASSERT_FALSE(opened.empty());

  // Another failure: nothing is written, nothing removed.
  const auto before = Files(folder);
  projectfile::SetSaveWriteFaultForTests([](const std::string& path) { return path.ends_with(".xml") ? ENOSPC : 0; });
  EXPECT_EQ(Save(SaveText(project)), PBCORE_ERR_XML_WRITE);
  projectfile::SetSaveWriteFaultForTests({});
  EXPECT_EQ(Files(folder), before);

  // Master system 1 breaks rules of its stations' files: it gets no
  // database either, and its line names its marks.
  ASSERT_EQ(Save(SaveText(project)), PBCORE_SAVED_WITH_WARNING);
  const std::string warning = engine().error.Snapshot().lastErrorText;
  const size_t secondLine = warning.find('\n');
  ASSERT_NE(secondLine, std::string::npos) << warning;
  EXPECT_TRUE(
      warning.starts_with("master system 1 \"Line A\": no download database is written: it breaks these "
                          "rules: station 5: holds 2 modules"))
      << warning;
  EXPECT_EQ(warning.substr(secondLine + 1),
            "master system 2 \"Line B\": no download database is written: the master has no GSD file; the project is "
            "saved and this master system is not downloaded until its stations are moved to a master system whose "
            "master has one");
  const auto files = Files(folder);
  EXPECT_FALSE(files.contains("Line1.xml_Line A.ddb"));
  EXPECT_FALSE(files.contains("Line1.xml_Line B.ddb"));
  const std::string bytes = ReadFile(project);
  const size_t second = bytes.find("<PROFIBUS BusNo=\"1\">");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(bytes.find("<GSDFileName Value=\"\"/>"), std::string::npos);

  ResetEngine();
  for (const auto& file : std::filesystem::directory_iterator(catalog())) {
    Text path(file.path().string());
    ASSERT_GE(PBCORE_Install(path.t()), 0);
  }
  ASSERT_EQ(Load(project), 1);
  EXPECT_EQ(marks(), opened);
  ASSERT_EQ(Save(SaveText(project)), PBCORE_SAVED_WITH_WARNING);
  EXPECT_EQ(FirstDifference(ReadFile(project), bytes), "");

  // A file an earlier save wrote with the name empty opens as one without it.
  const size_t afterSnr = bytes.find("\r\n", bytes.find("<SNRValid", second)) + 2;
  WriteFile(project, bytes.substr(0, afterSnr) + "<GSDFileName Value=\"\"/>\r\n" + bytes.substr(afterSnr));
  ASSERT_EQ(Load(project), 1);
  EXPECT_EQ(marks(), opened);
}

}  // namespace
}  // namespace pb::test
