// What the interface reference says of the live list before and after a
// download, of InitMaster's checksum and of the bus parameters each profile
// computes, checked on the simulated module as a client meets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceSupport.h"
#include "SimulatedClient.h"
#include "core/Crc32.h"
#include "model/ConfigDatabase.h"

namespace {

using itest::Buffer;

class ReferenceClaims : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-claims-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD"});
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &name.text), 1);
  }
  void TearDown() override {
    PBCORE_MonitorModify(0, 1);
    StopEngine();
  }

  static std::vector<std::string> LiveList() {
    std::vector<std::string> records;
    Buffer b;
    for (int32_t r = PBCORE_GetFirstLLModuleInfo(&b.text); r > 0 && records.size() < 130;
         r = PBCORE_GetNextLLModuleInfo(&b.text))
      records.push_back(b.Str());
    return records;
  }
  static std::string RecordOf(const std::vector<std::string>& records, int32_t address) {
    for (const std::string& r : records)
      if (r.rfind(std::to_string(address) + "@", 0) == 0) return r;
    return {};
  }
  static void Download() {
    ASSERT_GT(PBCORE_CfgDownload(1), 0);
    int32_t remaining = 1;
    int32_t result = 0;
    for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(remaining, 0);
  }
};

TEST_F(ReferenceClaims, TheLiveListShowsTheMasterAfterADownloadAndIdentsOnceTheModuleIsStarted) {
  Select("ZEP0B10.GSD", 0);
  Buffer slave("IO");
  ASSERT_EQ(PBCORE_AddSlave(1, 3, &slave.text), 0);
  Buffer version("1.0.0");

  ASSERT_EQ(PBCORE_GetPathSelection(1, &version.text), 1);
  std::vector<std::string> list = LiveList();
  EXPECT_EQ(RecordOf(list, 1), "");  // the master module is not on the bus yet
  EXPECT_EQ(RecordOf(list, 3), "3@Slave@------@2@2@254");
  ASSERT_EQ(PBCORE_EndInit(), 1);

  Download();
  ASSERT_EQ(PBCORE_GetPathSelection(1, &version.text), 0);
  list = LiveList();
  EXPECT_EQ(RecordOf(list, 1), "1@Master@0x0A1C@254");
  EXPECT_EQ(RecordOf(list, 3), "3@Slave@------@2@2@254");  // the download left the module stopped

  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);  // starts the module
  ASSERT_EQ(PBCORE_MonitorModify(0, 1), 1);
  ASSERT_EQ(PBCORE_GetPathSelection(1, &version.text), 0);
  list = LiveList();
  EXPECT_EQ(RecordOf(list, 3), "3@Slave@0x0B10@2@2@254");
}

// InitMaster mode 0 answers the checksum of the master record InitMaster would
// send. It is the download's record but for the minimum slave interval, which
// InitMaster makes at least 1: while the bus times leave it 0 (no slave asks
// for more) the two checksums differ.
TEST_F(ReferenceClaims, InitMasterModeZeroDiffersFromTheDownloadsRecordInTheMinimumSlaveInterval) {
  uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0), 1);  // no slaves: interval 0
  pb::DownloadDatabase database;
  ASSERT_EQ(pb::BuildDownloadDatabase(pb::GetEngine(), database), 1);
  EXPECT_EQ(database.masterRecord[20] * 256 + database.masterRecord[21], 0);
  const int32_t initRecord = PBCORE_InitMaster(0, 1, -1);
  EXPECT_NE(pb::Crc32(database.masterRecord), static_cast<uint32_t>(initRecord));
  database.masterRecord[21] = 1;
  EXPECT_EQ(pb::Crc32(database.masterRecord), static_cast<uint32_t>(initRecord));
}

std::vector<std::string> BusParameterFields(int32_t pbNo) {
  Buffer text;
  EXPECT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, &text.text), 1);
  std::vector<std::string> fields;
  const std::string all = text.Str();
  for (size_t from = 0, to = 0; to != std::string::npos; from = to + 1)
    fields.push_back(all.substr(from, (to = all.find('@', from)) - from));
  return fields;
}

// A bus parameter SET answers 1 under every profile, and the fields the
// profile's computation replaces are replaced at once: the GET answers the
// SET's value of a field only where the profile keeps it (the reference's
// table of the bus times). The timing fields it replaces are its row's.
TEST_F(ReferenceClaims, ABusParameterSetStandsWhereItsProfileKeepsTheField) {
  const std::vector<std::string> set = {"555", "22", "333", "5", "7", "9", "3", "100", "1234", "99999", "4321"};
  struct Case {
    const char* profile;
    const char* kept;  // per field: 'k' the SET's value stands, '-' the computation's
  };
  const Case cases[] = {
      {"0", "-----------"},  // single master
      {"1", "-------kk--"},  // DP/FMS: HSA, Delta_TTR
      {"2", "-------kk--"},  // multi-master: HSA, Delta_TTR (the bus's)
      {"3", "kkkkkkkkk-k"},  // user defined: all but TTR
  };
  std::string joined;
  for (const std::string& field : set) joined += field + " ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    Buffer profile(c.profile);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, &profile.text), 1);
    const std::vector<std::string> before = BusParameterFields(1);
    Buffer text(joined);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_BUSPAR, PBCORE_PROPERTY_SET, &text.text), 1)
        << itest::LastErrorText();
    const std::vector<std::string> after = BusParameterFields(1);
    ASSERT_EQ(after.size(), set.size());
    for (size_t i = 0; i < set.size(); ++i) {
      SCOPED_TRACE(i);
      if (c.kept[i] == 'k') {
        EXPECT_EQ(after[i], set[i]);
        continue;
      }
      EXPECT_NE(after[i], set[i]);
      if (i < 7) {
        EXPECT_EQ(after[i], before[i]);  // Tsl to the retry limit: the profile's row
      }
    }
  }
}

}  // namespace
