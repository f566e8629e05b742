// The download databases beside a project file: their names are UTF-8 like the
// project file's, a save leaves only those its project uses, and a shortened
// project name keeps two projects' databases apart.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "model/DatabaseFile.h"
#include "model/projectfile/SaveFileSet.h"

namespace pb::test {
namespace {

// True when `name` is well-formed UTF-8.
bool IsUtf8(const std::string& name) {
  for (size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (length == 0 || i + length > name.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

class DatabaseNamesTest : public ProjectFileTest {
 protected:
  void TearDown() override {
    projectfile::SetSaveWriteFaultForTests({});
    ProjectFileTest::TearDown();
  }

  // The names of the files and folders in `folder`.
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(DatabaseNamesTest, NamesAreUtf8AsTheProjectFilesNameIs) {
  BuildSmallProject();
  Master(1).PB_Name = "\xc4\xd6\xdc";  // "ÄÖÜ" as the engine keeps it (Latin-1)
  // A title too long for a file name, of two-byte characters in UTF-8: shortened
  // at a character's start.
  Master(6).PB_Name = std::string(201, '\xe4');
  // "Prüfung": the project's name as the interface gives it and as a file name.
  const std::string latin1 = std::string("Pr\xfc") + "fung";
  const std::string utf8 = std::string("Pr\xc3\xbc") + "fung";
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/" + latin1 + ".xml"), &saved), 0) << engine().error.Snapshot().lastErrorText;
  const std::string folder = dir() + "/" + utf8;
  const std::set<std::string> names = Names(folder);
  EXPECT_TRUE(names.contains(utf8 + ".xml"));
  EXPECT_TRUE(names.contains(utf8 + ".xml_\xc3\x84\xc3\x96\xc3\x9c.ddb"));
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    EXPECT_TRUE(IsUtf8(name)) << name;
    EXPECT_LE(name.size(), 255u - 4u) << name;  // room for ".tmp"
  }
  const std::string shortened = *std::next(names.begin(), 2);
  EXPECT_TRUE(shortened.starts_with(utf8 + ".xml_\xc3\xa4\xc3\xa4")) << shortened;
  EXPECT_NE(shortened.find('~'), std::string::npos) << shortened;

  // The next save writes the same names.
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(Names(folder), names);
}

// A save leaves beside the project file the download databases of its master
// systems as they are now: one named after this project file under a title it
// no longer has goes; a file another project may have written stays.
TEST_F(DatabaseNamesTest, ASaveRemovesTheDatabasesItsProjectFileNoLongerUses) {
  BuildSmallProject();  // "Hall A" in slot 1, "Hall B" in slot 6
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string folder = dir() + "/Plant";
  // Beside it: another project file whose name begins with this one's and its
  // database, another project's database, a file that is no database, a folder
  // named like a database, and a database this project file wrote under a
  // Latin-1 name (as an earlier version did).
  const std::set<std::string> others = {"Plant.xml_copy.xml",   "Plant.xml_copy.xml_Hall A.ddb",
                                        "Other.xml_Hall A.ddb", "Plant.XML_Hall A.ddb",
                                        "Plant.xml_notes.txt",  "Plant.xml_Hall D.ddb"};
  for (const std::string& name : others) {
    if (name == "Plant.xml_Hall D.ddb")
      std::filesystem::create_directory(folder + "/" + name);
    else
      WriteFile(folder + "/" + name, "kept");
  }
  WriteFile(folder + "/Plant.xml_\xc4\xd6\xdc.ddb", "older");

  struct Step {
    const char* what;
    std::function<void()> edit;
    std::set<std::string> databases;  // of this project after the save
  };
  const std::vector<Step> steps = {
      {"saved again", [] {}, {"Plant.xml_Hall A.ddb", "Plant.xml_Hall B.ddb"}},
      {"a title renamed", [&] { Master(1).PB_Name = "Hall C"; }, {"Plant.xml_Hall C.ddb", "Plant.xml_Hall B.ddb"}},
      // "/" is left out of the name.
      {"a title with a slash",
       [&] { Master(6).PB_Name = "Line A/B"; },
       {"Plant.xml_Hall C.ddb", "Plant.xml_Line AB.ddb"}},
      {"a master system removed", [] { ASSERT_EQ(PBCORE_RemMaster(6), 1); }, {"Plant.xml_Hall C.ddb"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    ASSERT_EQ(Save(SaveText(saved)), 0) << engine().error.Snapshot().lastErrorText;
    std::set<std::string> expected = others;
    expected.insert("Plant.xml");
    expected.insert(step.databases.begin(), step.databases.end());
    EXPECT_EQ(Names(folder), expected);
    for (const std::string& name : others) {
      if (name == "Plant.xml_Hall D.ddb") continue;  // the folder
      EXPECT_EQ(ReadFile(folder + "/" + name), "kept") << name;
    }
  }

  // A save that fails removes nothing.
  Master(1).PB_Name = "Hall E";
  projectfile::SetSaveWriteFaultForTests([](const std::string& path) { return path.ends_with(".xml") ? ENOSPC : 0; });
  ASSERT_EQ(Save(SaveText(saved)), PBCORE_ERR_XML_WRITE);
  EXPECT_TRUE(Names(folder).contains("Plant.xml_Hall C.ddb"));
  EXPECT_FALSE(Names(folder).contains("Plant.xml_Hall E.ddb"));
}

// The "~" tag of a shortened project name stands for the whole name: two names
// longer than the limit that part only after the part kept get two prefixes,
// each the same at every call, so that their databases never meet.
TEST(DatabaseFilePrefixTest, TheTagOfAShortenedProjectNameStandsForTheWholeName) {
  const std::string kept(240, 'P');
  std::string umlauts;
  for (int i = 0; i < 120; ++i) umlauts += "\xc3\xa4";  // 120 times "ä" in UTF-8
  struct Case {
    std::string a, b;
  };
  for (const Case& c : {Case{kept + "A.xml", kept + "B.xml"}, Case{kept + ".xml", kept + ".XML"},
                        Case{kept + "x" + std::string(40, 'y') + ".xml", kept + "z" + std::string(40, 'y') + ".xml"},
                        Case{umlauts + "a.xml", umlauts + "b.xml"}}) {
    SCOPED_TRACE(c.a);
    const std::string a = DatabaseFilePrefix("/p/" + c.a);
    const std::string b = DatabaseFilePrefix("/p/" + c.b);
    EXPECT_NE(a, b);
    EXPECT_EQ(DatabaseFilePrefix("/p/" + c.a), a);
    EXPECT_EQ(DatabaseFilePrefix("/p/" + c.b), b);
    for (const std::string& prefix : {a, b}) {
      EXPECT_TRUE(prefix.starts_with("/p/" + c.a.substr(0, 150))) << prefix;
      EXPECT_LT(prefix.size(), 3 + c.a.size()) << prefix;
      EXPECT_TRUE(IsUtf8(prefix)) << prefix;
    }
    // The databases of the same titles part as well.
    const std::vector<std::string> titles = {"Hall A"};
    EXPECT_NE(DatabaseFileNames("/p/" + c.a, titles), DatabaseFileNames("/p/" + c.b, titles));
  }
}

}  // namespace
}  // namespace pb::test
