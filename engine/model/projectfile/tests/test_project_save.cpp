// Saving the project file: the golden document, byte stability, where a save
// puts the file, the save text and failures that must leave the old file alone.
#include <sys/stat.h>

#include "ProjectFileTestSupport.h"
#include "core/Crc32.h"

namespace pb::test {
namespace {

constexpr const char* kGsdFolderText = "/opt/trellan/GSD";

class ProjectSaveTest : public ProjectFileTest {};

TEST_F(ProjectSaveTest, SmallProjectMatchesGoldenFileByteForByte) {
  BuildSmallProject();
  std::string saved;
  ASSERT_EQ(Save(dir() + "/Plant.xml@" + kGsdFolderText + "@2.1.0", &saved), 0);
  EXPECT_EQ(saved, dir() + "/Plant/Plant.xml");
  const std::string bytes = ReadFile(saved);
  const std::string golden = ReadFile(std::string(PROJECTFILE_GOLDEN_DIR) + "/small_project.xml");
  if (std::getenv("PROJECTFILE_WRITE_GOLDEN"))
    WriteFile(std::string(PROJECTFILE_GOLDEN_DIR) + "/small_project.xml", bytes);
  EXPECT_EQ(bytes, golden);
}

}  // namespace
}  // namespace pb::test
