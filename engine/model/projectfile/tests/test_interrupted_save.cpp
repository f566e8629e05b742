// What a save cut short leaves beside a project (the process ended between
// writing the project file and its download databases): the next open or save
// of that project clears it away, and nothing else.
#include <filesystem>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"

namespace pb::test {
namespace {

class InterruptedSaveTest : public ProjectFileTest {
 protected:
  // The files a save of Plant/Plant.xml left when it was killed half-way, and
  // files beside them that are not the save's.
  void LeaveStaleFiles(const std::string& folder) {
    for (const std::string& name : stale) WriteFile(folder + "/" + name, "partial");
    for (const std::string& name : others) WriteFile(folder + "/" + name, "keep");
  }
  void ExpectCleared(const std::string& folder) {
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder + "/" + name)) << name;
    for (const std::string& name : others) EXPECT_EQ(ReadFile(folder + "/" + name), "keep") << name;
  }

  const std::vector<std::string> stale = {"PlantNew.xml", "Plant.xml_Hall A.ddb.tmp", "Plant.xml_Gone.ddb.tmp"};
  const std::vector<std::string> others = {"Other.xml_Hall A.ddb.tmp", "PlantNew.txt", "Plant.xml_Hall A.ddb.bak",
                                           "Plant.xml.ddb.tmp", "Notes.tmp"};
};

TEST_F(InterruptedSaveTest, OpeningTheProjectRemovesWhatAnInterruptedSaveLeft) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string folder = dir() + "/Plant";
  LeaveStaleFiles(folder);

  RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
  ASSERT_EQ(Load(saved), 1);
  ExpectCleared(folder);
  // The project's own download databases stay.
  EXPECT_TRUE(std::filesystem::is_regular_file(saved + "_Hall A.ddb"));
  EXPECT_TRUE(std::filesystem::is_regular_file(saved + "_Hall B.ddb"));
}

TEST_F(InterruptedSaveTest, SavingTheProjectRemovesWhatAnInterruptedSaveLeft) {
  BuildSmallProject();
  const std::string folder = dir() + "/Plant";
  std::filesystem::create_directories(folder);
  LeaveStaleFiles(folder);
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  ExpectCleared(folder);
}

TEST_F(InterruptedSaveTest, AFileThatIsNoProjectClearsNothing) {
  const std::string folder = dir() + "/Plant";
  std::filesystem::create_directories(folder);
  LeaveStaleFiles(folder);
  WriteFile(folder + "/Plant.xml", "not a project");
  EXPECT_EQ(Load(folder + "/Plant.xml"), -1);
  for (const std::string& name : stale) EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
}

}  // namespace
}  // namespace pb::test
