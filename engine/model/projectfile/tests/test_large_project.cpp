// A project file of several megabytes: its bytes are parsed in a mapping of
// their own rather than on the heap, and a load must read them just as well.
#include "LoadOutcome.h"
#include "ProjectFileTestSupport.h"
#include "core/Crc32.h"
#include "model/projectfile/ProjectFile.h"

namespace pb::test {
namespace {

constexpr const char* kRackGsd = "rack8.gsd";
constexpr int32_t kSlavesPerMaster = 120;
constexpr int32_t kModulesPerSlave = 8;

// A tag name of the project: its own, as the tag calls keep them.
std::string TagName(int32_t pbNo, int32_t slave, int32_t module) {
  std::string name = "T";
  name += std::to_string(pbNo);
  name += '.';
  name += std::to_string(slave);
  name += '.';
  name += std::to_string(module);
  return name;
}

class LargeProjectTest : public ProjectFileTest {
 protected:
  void Restart() { RestartWithCatalog({kRackGsd}); }

  // Two master systems full of racks whose modules carry parameter values and
  // tags, each rack as full as its GSD file allows: eight modules, 19 of its 24
  // parameter bytes.
  void BuildLargeProject() {
    InstallFixture(kRackGsd);
    const ModuleRecord in = GsdModule(kRackGsd, true, true);
    const ModuleRecord out = GsdModuleNamed(kRackGsd, "DO 16 x 24 V");
    for (int32_t pbNo : {1, 2}) {
      AddMaster(pbNo, 1, "Line " + std::to_string(pbNo));
      int32_t inAddress = 0;
      int32_t outAddress = 0;
      for (int32_t s = 0; s < kSlavesPerMaster; ++s) {
        SlaveRecord& rack = AddSlave(pbNo, s + 2, kRackGsd, "Rack " + std::to_string(s + 2));
        rack.Comment = std::string(4000, static_cast<char>('a' + s % 26));
        for (int32_t k = 0; k < kModulesPerSlave; ++k) {
          ModuleRecord module = k % 2 == 0 ? in : out;
          TagRecord tag;
          tag.Name = TagName(pbNo, s, k);
          tag.Type = 2;
          tag.SetEndPos(7);
          if (module.InputBytes > 0) {
            module.InputDPRAddress = inAddress;
            inAddress += static_cast<int32_t>(module.InputBytes);
            module.m_InputTagList.push_back(tag);
          } else {
            module.OutputDPRAddress = outAddress;
            outAddress += static_cast<int32_t>(module.OutputBytes);
            module.m_OutputTagList.push_back(tag);
          }
          rack.Modules.push_back(std::move(module));
        }
      }
    }
  }
};

TEST_F(LargeProjectTest, ALargeFileLoadsAndSavesBackByteForByte) {
  BuildLargeProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string bytes = ReadFile(saved);
  // Large enough to be parsed outside the heap.
  ASSERT_GT(bytes.size(), size_t{3} << 20) << "the file no longer needs a mapping of its own";
  const std::vector<ExtUserPrmDataValue> values = Master(2).Slaves.back().Modules[6].ExtUserPrmDataObjectRef;
  ASSERT_FALSE(values.empty());

  Restart();
  ASSERT_EQ(Load(saved), 1);
  EXPECT_EQ(engine().project.file.SavedProjectCrc, Crc32(bytes));
  EXPECT_EQ(ProjectChanged(engine()), 0);
  for (int32_t pbNo : {1, 2}) {
    ASSERT_EQ(Master(pbNo).Slaves.size(), static_cast<size_t>(kSlavesPerMaster)) << pbNo;
    for (const SlaveRecord& rack : Master(pbNo).Slaves) ASSERT_EQ(rack.Modules.size(), size_t{kModulesPerSlave});
  }
  const SlaveRecord& last = Master(2).Slaves.back();
  EXPECT_EQ(last.Name, "Rack " + std::to_string(kSlavesPerMaster + 1));
  EXPECT_EQ(last.Modules[6].ExtUserPrmDataObjectRef, values);
  ASSERT_EQ(last.Modules[7].m_OutputTagList.size(), 1u);
  EXPECT_EQ(last.Modules[7].m_OutputTagList[0].Name, TagName(2, kSlavesPerMaster - 1, 7));
  EXPECT_EQ(Entry(kRackGsd).ProjectUseCount, static_cast<uint32_t>(2 * kSlavesPerMaster));

  std::filesystem::remove(saved);
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), bytes), "");
}

TEST_F(LargeProjectTest, ParsedByMasterSystemsOrAsAWholeItLoadsTheSame) {
  BuildLargeProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string bytes = ReadFile(saved);

  Restart();
  const LoadOutcome whole = LoadAndCollect(engine(), saved, projectfile::LoadRoute::kWholeDocument);
  Restart();
  const LoadOutcome bySystems = LoadAndCollect(engine(), saved, projectfile::LoadRoute::kByMasterSystems);
  EXPECT_EQ(whole.route, projectfile::LoadRoute::kWholeDocument);
  EXPECT_EQ(bySystems.route, projectfile::LoadRoute::kByMasterSystems);
  ASSERT_EQ(bySystems.result, 1) << bySystems.error;
  ExpectSameOutcome(bySystems, whole);
  EXPECT_EQ(bySystems.crc, Crc32(bytes));

  // The model read by master systems saves back to the file's bytes.
  std::filesystem::remove(saved);
  ASSERT_EQ(Save(SaveText(saved)), 0);
  EXPECT_EQ(FirstDifference(ReadFile(saved), bytes), "");
}

TEST_F(LargeProjectTest, ALargeFileCutShortIsRefused) {
  BuildLargeProject();
  std::string saved;
  ASSERT_EQ(Save(SaveText(dir() + "/Plant.xml"), &saved), 0);
  const std::string bytes = ReadFile(saved);
  const std::string cut = dir() + "/cut.xml";
  WriteFile(cut, bytes.substr(0, bytes.size() - 100));

  Restart();
  EXPECT_EQ(Load(cut), -1);
  EXPECT_NE(engine().error.Snapshot().lastErrorText.find("is not well-formed XML"), std::string::npos)
      << engine().error.Snapshot().lastErrorText;
  EXPECT_FALSE(Master(1).IsUsed());
}

}  // namespace
}  // namespace pb::test
