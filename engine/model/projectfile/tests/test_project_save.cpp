// Saving the project file: the golden document, byte stability, where a save
// puts the file, the save text and failures that must leave the old file alone.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ProjectFileTestSupport.h"
#include "core/Crc32.h"
#include "model/projectfile/ValueElement.h"

namespace pb::test {
namespace {

constexpr const char* kGsdFolderText = "/opt/trellan/GSD";

class ProjectSaveTest : public ProjectFileTest {};

// CRC-32/BZIP2 bit by bit, independent of the engine's table-driven one.
uint32_t BitwiseCrc32(std::string_view bytes) {
  uint32_t reg = 0xFFFFFFFFu;
  for (const char ch : bytes)
    for (int bit = 7; bit >= 0; --bit) {
      const bool in = (static_cast<unsigned char>(ch) >> bit) & 1u;
      reg = (in != bool(reg >> 31)) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
    }
  return ~reg;
}

TEST_F(ProjectSaveTest, SavedChecksumIsTheCrcOfTheWholeFile) {
  EXPECT_EQ(BitwiseCrc32("123456789"), 0xFC891918u);
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string bytes = ReadFile(saved);
  EXPECT_EQ(engine().project.file.SavedProjectCrc, BitwiseCrc32(bytes));
  // Taken in pieces of any length, as the writer and the reader do.
  for (size_t piece : {1u, 3u, 7u, 8u, 9u, 4096u}) {
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      const std::string_view part = std::string_view(bytes).substr(at, piece);
      reg = Crc32Update(reg, {reinterpret_cast<const uint8_t*>(part.data()), part.size()});
    }
    EXPECT_EQ(~reg, BitwiseCrc32(bytes)) << piece;
  }
  ASSERT_EQ(Load(saved), 1);
  EXPECT_EQ(engine().project.file.SavedProjectCrc, BitwiseCrc32(bytes));
}

// The file test tells a file another program changed by its bytes, a
// change of one byte that keeps the size included; it answers against the
// bytes last saved or loaded, and -1 with the reason for a file that is gone.
TEST_F(ProjectSaveTest, FileTestTellsBytesChangedElsewhere) {
  const auto fileChanged = [](const std::string& path) {
    Text t(path);
    return PBCORE_ProjectFileChanged(t.t());
  };
  BuildSmallProject();
  WriteFile(dir() + "/Other.xml", "<PROFIBUS/>");
  // Nothing saved or loaded yet: no bytes to compare with.
  EXPECT_EQ(fileChanged(dir() + "/Other.xml"), 1);

  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  EXPECT_EQ(fileChanged(saved), 0);
  const std::string bytes = ReadFile(saved);
  std::string edited = bytes;
  const size_t at = edited.find("Meter");
  ASSERT_NE(at, std::string::npos);
  edited[at] = 'm';
  WriteFile(saved, edited);
  EXPECT_EQ(fileChanged(saved), 1);
  WriteFile(saved, bytes);
  EXPECT_EQ(fileChanged(saved), 0);

  // Loaded, the file's own bytes are the ones compared with; removing every
  // master system leaves them known.
  WriteFile(saved, edited);
  ASSERT_EQ(Load(saved), 1);
  EXPECT_EQ(fileChanged(saved), 0);
  EXPECT_EQ(fileChanged(dir() + "/Other.xml"), 1);
  for (int32_t n = 1; n <= 16; ++n) PBCORE_RemMaster(n);
  EXPECT_EQ(fileChanged(saved), 0);

  ASSERT_EQ(std::remove(saved.c_str()), 0);
  EXPECT_EQ(fileChanged(saved), PBCORE_ERR_GENERAL);
  EXPECT_NE(engine().error.Snapshot().lastErrorText.find("cannot open " + saved), std::string::npos);
}

TEST_F(ProjectSaveTest, SmallProjectMatchesGoldenFileByteForByte) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(dir() + "/Plant.xml@" + kGsdFolderText + "@2.1.0", &saved), 0);
  EXPECT_EQ(saved, dir() + "/Plant/Plant.xml");
  const std::string bytes = ReadFile(saved);
  const std::string golden = ReadFile(std::string(PROJECTFILE_GOLDEN_DIR) + "/small_project.xml");
  if (std::getenv("PROJECTFILE_WRITE_GOLDEN"))
    WriteFile(std::string(PROJECTFILE_GOLDEN_DIR) + "/small_project.xml", bytes);
  EXPECT_EQ(FirstDifference(bytes, golden), "");
}

TEST_F(ProjectSaveTest, SavingTwiceAndSavingALoadedProjectGiveTheSameBytes) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string first = ReadFile(saved);
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), first), "");

  // A fresh engine with the same catalog reads the file back and writes it unchanged.
  RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
  ASSERT_EQ(Load(saved), 1);
  std::filesystem::remove(saved);
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), first), "");
}

TEST_F(ProjectSaveTest, AProjectLivesInAFolderOfItsOwnName) {
  BuildSmallProject();
  struct Case {
    std::string given;
    std::string savedAs;
  };
  const std::vector<Case> cases = {
      {"/Plant.xml", "/Plant/Plant.xml"},                             // a folder of its own is made
      {"/Plant/Plant.xml", "/Plant/Plant.xml"},                       // and used as it is
      {"/MyPlant/Plant.xml", "/MyPlant/Plant/Plant.xml"},             // a folder that only ends alike is not its own
      {"/Plants/Plant/Plant.xml", "/Plants/Plant/Plant.xml"},         // saved in place, not one folder deeper
      {"/Hall 1, Line 2.xml", "/Hall 1, Line 2/Hall 1, Line 2.xml"},  // commas and blanks belong to the name
  };
  std::filesystem::create_directories(dir() + "/MyPlant");
  std::filesystem::create_directories(dir() + "/Plants/Plant");
  for (const Case& c : cases) {
    std::string saved;
    ASSERT_EQ(Save(SaveText(dir() + c.given), &saved), 0) << c.given;
    EXPECT_EQ(saved, dir() + c.savedAs) << c.given;
    EXPECT_TRUE(std::filesystem::is_regular_file(saved)) << c.given;
    // The temporary file is gone; each master's download database lies beside the project.
    const std::string base = std::filesystem::path(saved).stem().string();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(saved).parent_path() / (base + "New.xml")));
    EXPECT_TRUE(std::filesystem::is_regular_file(saved + "_Hall A.ddb")) << c.given;
    EXPECT_TRUE(std::filesystem::is_regular_file(saved + "_Hall B.ddb")) << c.given;
  }
}

TEST_F(ProjectSaveTest, SaveTextFields) {
  BuildSmallProject();
  auto& file = engine().project.file;

  // A path without a file name cannot be saved.
  for (const std::string& path : {dir() + "/", dir() + "/.xml"}) {
    EXPECT_EQ(Save(SaveText(path)), -26) << path;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), std::filesystem::directory_iterator()), 1);

  // Only a path, or fields joined by anything but "@" (a path may hold commas
  // and semicolons): refused with the reason, nothing written.
  for (const std::string& text : {dir() + "/Plant.xml", dir() + "/Plant.xml;/opt/GSD;2.1.0",
                                  dir() + "/Plant.xml,/opt/GSD", dir() + "/Plant.xml\t/opt/GSD\n2.1.0"}) {
    engine().error.SetText("");
    EXPECT_EQ(Save(text), -1) << text;
    const std::string why = engine().error.Snapshot().lastErrorText;
    EXPECT_NE(why.find("no GSD folder"), std::string::npos) << why;
    EXPECT_NE(why.find("\"@\""), std::string::npos) << why;
  }
  // No path before the GSD folder: the reason says the path is missing, not
  // the GSD folder that is there.
  for (const std::string& text : {"@" + catalog(), "@" + catalog() + "@2.1.0", std::string()}) {
    EXPECT_EQ(Save(text), -1) << text;
    const std::string why = engine().error.Snapshot().lastErrorText;
    EXPECT_NE(why.find("no project file path"), std::string::npos) << why;
    EXPECT_EQ(why.find("no GSD folder"), std::string::npos) << why;
  }
  EXPECT_FALSE(std::filesystem::exists(dir() + "/Plant"));

  // Path and GSD folder: no GUIVersion element, the version stays.
  file.ProjectGuiVersion = "1.9.0";
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml", ""), &saved), 0);
  EXPECT_EQ(ReadFile(saved).find("GUIVersion"), std::string::npos);
  EXPECT_EQ(file.ProjectGuiVersion, "1.9.0");
  EXPECT_EQ(file.SavedProjectCrc, Crc32(ReadFile(saved)));

  // With a version it is written and becomes the project's version.
  ASSERT_EQ(Save(SaveText(saved, "2.1.0")), 0);
  EXPECT_NE(ReadFile(saved).find("<GUIVersion Value=\"2.1.0\"/>\r\n"), std::string::npos);
  EXPECT_EQ(file.ProjectGuiVersion, "2.1.0");

  // Remember flag 0: the file is written, but neither version nor checksum change.
  const uint32_t crc = file.SavedProjectCrc;
  Master(1).Comment = "changed";
  ASSERT_EQ(Save(SaveText(saved, "3.0.0") + "@0"), 0);
  EXPECT_NE(ReadFile(saved).find("3.0.0"), std::string::npos);
  EXPECT_EQ(file.ProjectGuiVersion, "2.1.0");
  EXPECT_EQ(file.SavedProjectCrc, crc);
}

// The change test after a save depends on the remember flag alone: the
// optional fields and the GSD folder given are the file's, and a project just
// saved with them is unchanged until it is edited.
TEST_F(ProjectSaveTest, AProjectJustSavedIsUnchangedWhicheverFieldsTheSaveHad) {
  struct Case {
    const char* fields;  // after the project path
    int32_t changed;     // the change test right after the save
  };
  const std::string folder = "@" + catalog();
  for (const Case& c :
       {Case{"@GSD", 0}, Case{"@GSD@2.1.0", 0}, Case{"@GSD@2.1.0@1", 0}, Case{"@GSD@", 0}, Case{"@GSD@@1", 0},
        Case{"@/another/folder", 0}, Case{"@/another/folder@3.0.0", 0}, Case{"@GSD@2.1.0@0", 1}}) {
    std::string fields = c.fields;
    if (fields.starts_with("@GSD")) fields.replace(0, 4, folder);
    SCOPED_TRACE(fields);
    RestartWithCatalog({});
    BuildSmallProject();
    ASSERT_EQ(PBCORE_Project_Changed(), 1);
    std::string saved;
    ASSERT_EQ(Save(dir() + "/Plant.xml" + fields, &saved), 0);
    EXPECT_EQ(PBCORE_Project_Changed(), c.changed);

    // An edit changes it; the file loaded again is unchanged.
    Master(1).Slaves[0].Comment = "edited";
    EXPECT_EQ(PBCORE_Project_Changed(), 1);
    RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
    ASSERT_EQ(Load(saved), 1);
    EXPECT_EQ(PBCORE_Project_Changed(), 0);
    std::filesystem::remove_all(dir() + "/Plant");
  }
}

TEST_F(ProjectSaveTest, EmptyProjectHasTheDocumentValuesOnly) {
  std::string saved;
  ASSERT_EQ(Save(dir() + "/Empty.xml@" + kGsdFolderText + "@2.1.0", &saved), 0);
  EXPECT_EQ(ReadFile(saved),
            "<?xml version=\"1.0\"?>\r\n<ZEP_PROFIBUS_CONFIGURATION>\r\n<GSDPathName Value=\"/opt/trellan/GSD\"/>\r\n"
            "<GUIVersion Value=\"2.1.0\"/>\r\n<DLLVersion Value=\"1.0.0 test\"/>\r\n</ZEP_PROFIBUS_CONFIGURATION>\r\n");
  EXPECT_EQ(PBCORE_Project_Changed(), 0);
}

TEST_F(ProjectSaveTest, AFailedSaveLeavesThePreviousFileAsItWas) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string before = ReadFile(saved);
  const uint32_t crc = engine().project.file.SavedProjectCrc;

  // The temporary file cannot be made (a folder of that name is in the way).
  std::filesystem::create_directories(dir() + "/Plant/PlantNew.xml/blocked");
  Master(1).Comment = "lost?";
  std::string answer;
  EXPECT_EQ(Save(SaveText(saved), &answer), -26);
  EXPECT_EQ(answer, saved);
  EXPECT_EQ(ReadFile(saved), before);
  EXPECT_EQ(engine().project.file.SavedProjectCrc, crc);
  // The message names the file the user knows, not the temporary one.
  const std::string why = engine().error.Snapshot().lastErrorText;
  EXPECT_NE(why.find(saved + " : "), std::string::npos) << why;
  EXPECT_EQ(why.find("PlantNew.xml"), std::string::npos) << why;

  // The project file cannot be replaced (a folder stands where it should go).
  std::filesystem::create_directories(dir() + "/Other/Other.xml/blocked");
  EXPECT_EQ(Save(SaveText(dir() + "/Other/Other.xml")), -26);
  EXPECT_TRUE(std::filesystem::is_directory(dir() + "/Other/Other.xml/blocked"));
  EXPECT_FALSE(std::filesystem::exists(dir() + "/Other/OtherNew.xml"));
}

// Whenever the project file's own name fits in a file name (255 bytes of
// UTF-8), so does the temporary file a save writes first.
TEST_F(ProjectSaveTest, AProjectFileNameThatFitsSavesHoweverLong) {
  const std::string a248(248, 'A');
  const std::string umlauts(125, '\xE4');  // Latin-1 "ä": two bytes each on disk
  struct Case {
    const char* what;
    std::string base;
  };
  const Case cases[] = {
      {"249 characters", a248 + "B"},
      {"250 characters", a248 + "BC"},
      {"251 characters: the name takes all 255 bytes", a248 + "BCD"},
      {"ends in New: the cut temporary name would be its own", a248 + "New"},
      {"250 bytes of two-byte letters", umlauts},
      {"ends in New, saved in its own folder", a248 + "New"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir() + "/" + projectfile::Latin1ToUtf8(c.base);
    const bool inPlace = std::string(c.what).find("own folder") != std::string::npos;
    if (inPlace) {
      std::filesystem::create_directories(folder);
      WriteFile(folder + "/" + projectfile::Latin1ToUtf8(c.base) + ".xml", "an older project");
    }
    const std::string given = dir() + "/" + (inPlace ? c.base + "/" : "") + c.base + ".xml";
    std::string saved;
    ASSERT_EQ(Save(SaveText(given), &saved), 0) << engine().error.Snapshot().lastErrorText;
    EXPECT_EQ(saved, dir() + "/" + c.base + "/" + c.base + ".xml");
    const std::string onDisk = folder + "/" + projectfile::Latin1ToUtf8(c.base) + ".xml";
    EXPECT_NE(ReadFile(onDisk).find("<ZEP_PROFIBUS_CONFIGURATION>"), std::string::npos);
    // The project file alone: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(Save(SaveText(saved)), 0) << engine().error.Snapshot().lastErrorText;
    std::filesystem::remove_all(folder);
  }
}

// A save that fails before the project file is in place takes away the folder
// it made for the project, and says which file could not be made and why.
TEST_F(ProjectSaveTest, AFailedFirstSaveLeavesNoFolderAndNamesTheFile) {
  const std::string base(252, 'L');  // the folder fits, "<base>.xml" does not
  std::string answer;
  EXPECT_EQ(Save(SaveText(dir() + "/" + base + ".xml"), &answer), -26);
  EXPECT_EQ(answer, dir() + "/" + base + "/" + base + ".xml");
  const std::string why = engine().error.Snapshot().lastErrorText;
  EXPECT_NE(why.find("cannot create " + answer + " : " + std::strerror(ENAMETOOLONG)), std::string::npos) << why;
  EXPECT_FALSE(std::filesystem::exists(dir() + "/" + base));

  // A folder that was there before stays, and so does what it holds.
  std::filesystem::create_directories(dir() + "/" + base);
  WriteFile(dir() + "/" + base + "/notes.txt", "keep");
  EXPECT_EQ(Save(SaveText(dir() + "/" + base + ".xml")), -26);
  EXPECT_EQ(ReadFile(dir() + "/" + base + "/notes.txt"), "keep");
}

TEST_F(ProjectSaveTest, SaveSetsTheHighestStationAddressByProfile) {
  BuildSmallProject();  // master 1 has slaves up to address 5
  struct Case {
    uint32_t profile;
    uint8_t before;
    uint8_t after;
  };
  const std::vector<Case> cases = {
      {kProfileSingleMaster, 90, 5}, {kProfileDpFmsMaster, 2, 5},   {kProfileDpFmsMaster, 90, 90},
      {kProfileUserDefined, 2, 2},   {kProfileUserDefined, 90, 90},
  };
  for (const Case& c : cases) {
    Master(1).Profile = c.profile;
    Master(1).Block.HSA = c.before;
    ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml")), 0);
    EXPECT_EQ(Master(1).Block.HSA, c.after) << "profile " << c.profile << " from " << int{c.before};
  }
}

TEST_F(ProjectSaveTest, UserDefinedProfileWritesTheStoredWatchdog) {
  BuildSmallProject();
  Master(1).Profile = kProfileUserDefined;
  Master(1).StoredWatchdog = 123456;
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  EXPECT_NE(ReadFile(saved).find("<mRecord_Watchdog Value=\"123456\"/>"), std::string::npos);
  EXPECT_EQ(Master(1).StoredWatchdog, 123456u);
  // The file lists the slaves in address order; the slave array keeps the
  // order they were added in, so that the positions the cursor holds stay.
  const std::string file = ReadFile(saved);
  EXPECT_LT(file.find("<Name Value=\"Meter\"/>"), file.find("<Name Value=\"Rack 5\"/>"));
  EXPECT_EQ(Master(1).Slaves[0].Address, 5u);
  EXPECT_EQ(Master(1).Slaves[1].Address, 3u);
}

std::vector<int32_t> gIdentifyModes;
int32_t FakeIdentify(int32_t mode, int32_t, void*) {
  gIdentifyModes.push_back(mode);
  return 0;
}

TEST_F(ProjectSaveTest, HostIdentificationChangesTheRootName) {
  BuildSmallProject();
  std::string zepFile;
  ASSERT_EQ(Save(SaveText(dir() + "/Zep.xml"), &zepFile), 0);

  engine().frame.link.kestraIdentify = &FakeIdentify;
  gIdentifyModes.clear();
  std::string rqFile;
  ASSERT_EQ(Save(SaveText(dir() + "/Rq.xml"), &rqFile), 0);
  EXPECT_EQ(ReadFile(rqFile).find("<RQ_PROFIBUS_CONFIGURATION>"), 23u);
  // The save announces itself once, after the download records were built.
  ASSERT_FALSE(gIdentifyModes.empty());
  EXPECT_EQ(std::count(gIdentifyModes.begin(), gIdentifyModes.end(), 2), 1);
  EXPECT_EQ(gIdentifyModes.back(), 2);

  // With the hook both roots load; without it only the plain one.
  Text gsd(zepFile);
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(gsd.t()), 1);
  Text gsd2(rqFile);
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(gsd2.t()), 1);
  engine().frame.link.kestraIdentify = nullptr;
  Text gsd3(rqFile);
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(gsd3.t()), -1);
  EXPECT_EQ(Load(rqFile), -1);
}

}  // namespace
}  // namespace pb::test
