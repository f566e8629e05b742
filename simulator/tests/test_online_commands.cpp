// The simulated module's start-up, operation mode and configuration database
// commands.
#include <gtest/gtest.h>

#include <string>

#include "FieldbusCommands.h"
#include "SimModule.h"
#include "SimTestMail.h"

namespace {

using simtest::DataOf;
using simtest::Request;

constexpr uint16_t kFieldbus = 0x4002;

class OnlineCommands : public ::testing::Test {
 protected:
  QvsMailbox AskOne(const QvsMailbox& request) {
    auto answers = module.Handle(request);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? QvsMailbox{} : answers.front();
  }
  // Info and Reason each send the mail again, so asking both about one command runs it twice.
  uint16_t Info(const QvsMailbox& request) { return sim::Get(AskOne(request), sim::kInfo); }
  uint16_t Reason(const QvsMailbox& request) { return sim::Extended(AskOne(request), 7); }
  uint8_t OperationMode() {
    return module.WithState([](sim::ModuleState& s) { return s.memory.At(sim::Area::Fieldbus, 0x30); });
  }
  // Returns a copy, which later commands leave untouched; call it again to see their effect.
  sim::ModuleRunState Run() {
    return module.WithState([](sim::ModuleState& s) { return s.run; });
  }
  // The start-up takes these four commands in this order, the third with 18 bytes of data. A
  // failed ASSERT leaves only this helper, so the calling test still goes on.
  void StartUp() {
    ASSERT_EQ(Info(Request(0x4001, 0x0001)), 0x0001);
    ASSERT_EQ(Info(Request(kFieldbus, 0x0001, 0, 0, {0, 1, 0, 0x23, 0, 0xC0})), 0x0002);
    ASSERT_EQ(Info(Request(0x4001, 0x0002, 0, 0, std::vector<uint8_t>(18, 8))), 0x0001);
    ASSERT_EQ(Info(Request(0x4001, 0x0003)), 0x0001);
  }
  // Sends one slave record, for station 7: 0x0010 opens the download, 0x0012 brings the 96 bytes
  // of the master record, 0x0014 the slave's frames, and 0x0011 closes it with the checksum text.
  // The module accepts 0x0016 but does not insist on it, as the test of the frame order leaves it
  // out.
  void Download(const std::vector<uint8_t>& record, const std::string& checksum) {
    ASSERT_EQ(Info(Request(kFieldbus, 0x0010)), 0x0002);
    ASSERT_EQ(Info(Request(kFieldbus, 0x0016)), 0x0002);
    ASSERT_EQ(Info(Request(kFieldbus, 0x0012, 0, 0, std::vector<uint8_t>(96, 0x60))), 0x0002);
    // Frame numbers start at 1 and share a word with the station, which sits in the high byte. A
    // record of 300 bytes needs (300 + 255) / 256 = 2 frames: 0x0701 with 256 bytes and 0x0702
    // with 44, both announcing 2 * 256.
    for (size_t from = 0, f = 1; from < record.size(); from += 256, ++f) {
      const std::vector<uint8_t> part(record.begin() + static_cast<long>(from),
                                      record.begin() + static_cast<long>(std::min(record.size(), from + 256)));
      const uint16_t frames = static_cast<uint16_t>((record.size() + 255) / 256);
      ASSERT_EQ(Info(Request(kFieldbus, 0x0014, static_cast<uint16_t>(7 * 256 + f), frames * 256, part)), 0x0002);
    }
    ASSERT_EQ(Info(Request(kFieldbus, 0x0011, 0, 0, std::vector<uint8_t>(checksum.begin(), checksum.end()))), 0x0002);
  }

  std::shared_ptr<sim::FaultPlan> faults = std::make_shared<sim::FaultPlan>();
  sim::SimModule module{5, sim::BusDescription{}, faults};
};

TEST_F(OnlineCommands, StartUpMustComeInOrder) {
  EXPECT_EQ(Reason(Request(0x4001, 0x0003)), 0x0013);  // END_INIT first
  EXPECT_EQ(Info(Request(0x4001, 0x0001)), 0x0001);
  // 17 bytes is one short of what StartUp sends. StartUp then begins again with the first command,
  // which the module accepts a second time.
  EXPECT_EQ(Reason(Request(0x4001, 0x0002, 0, 0, std::vector<uint8_t>(17, 8))), sim::kRefuseDataSize);
  StartUp();
  EXPECT_TRUE(Run().initialised);
}

TEST_F(OnlineCommands, DatabaseDownloadReassemblesFramesAndRecomputesTheChecksum) {
  std::vector<uint8_t> record(300);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  Download(record, "0BADC0DE");
  const sim::ModuleRunState run = Run();
  ASSERT_TRUE(run.database.complete);
  ASSERT_EQ(run.database.slaves.size(), 1u);
  EXPECT_EQ(run.database.slaves[0].first, 7);
  EXPECT_EQ(run.database.slaves[0].second, record);
  EXPECT_EQ(run.database.checksumText, "0BADC0DE");
  // The database information answers the stored checksum.
  EXPECT_EQ(DataOf(AskOne(Request(kFieldbus, 0x0017))), (std::vector<uint8_t>{'0', 'B', 'A', 'D', 'C', '0', 'D', 'E'}));
  // The module's own checksum of what it received follows every byte (the
  // engine's tests check it against the engine's checksum).
  const uint32_t first = run.database.Recompute();
  // Byte 299 is the last of the second frame, so the sum must reach beyond the first 256 bytes to
  // change.
  record[299] ^= 1;
  Download(record, "00000000");
  EXPECT_NE(Run().database.Recompute(), first);
}

TEST_F(OnlineCommands, FramesOutOfOrderAndShortMiddleFramesAreRefused) {
  ASSERT_EQ(Info(Request(kFieldbus, 0x0010)), 0x0002);
  ASSERT_EQ(Info(Request(kFieldbus, 0x0012, 0, 0, std::vector<uint8_t>(96, 0))), 0x0002);
  // A frame that is not the last must be full.
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0014, 3 * 256 + 1, 2 * 256, std::vector<uint8_t>(100, 1))),
            sim::kRefuseDataSize);
  // A refused frame does not end the download: frame 1 is taken once it is full.
  EXPECT_EQ(Info(Request(kFieldbus, 0x0014, 3 * 256 + 1, 2 * 256, std::vector<uint8_t>(256, 1))), 0x0002);
  // Frame 3 of a record announced with two frames.
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0014, 3 * 256 + 3, 3 * 256, std::vector<uint8_t>(4, 1))),
            sim::kRefuseOutOfRange);
  // The end of the download needs the record's last frame first.
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0011, 0, 0, std::vector<uint8_t>(8, '0'))),
            sim::FieldbusCommands::kRefuseOperation);
}

TEST_F(OnlineCommands, RunningBusRefusesTheDatabaseDownloadUntilStopped) {
  Download(std::vector<uint8_t>(40, 1), "12345678");
  // A new database makes the module busy for a while.
  for (int i = 0; i < sim::kBusyAnswersAfterRestart; ++i) EXPECT_EQ(Reason(Request(kFieldbus, 0x0008, 256)), 0x00FF);
  // Each busy answer uses up one of the count, so the same request is served right after the loop.
  EXPECT_EQ(Info(Request(kFieldbus, 0x0008, 256)), 0x0002);
  // OPERATE needs a started module.
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0002, 0xC000)), sim::FieldbusCommands::kRefuseOperation);
  StartUp();
  // The mode travels in the high byte of the word: 0xC000 sets 0xC0, and 0x4000 further down sets
  // 0x40, which lets a download begin again.
  EXPECT_EQ(Info(Request(kFieldbus, 0x0002, 0xC000)), 0x0002);
  EXPECT_EQ(OperationMode(), 0xC0);
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0010)), sim::FieldbusCommands::kRefuseDatabaseDownload);
  EXPECT_EQ(Info(Request(kFieldbus, 0x0002, 0x4000)), 0x0002);
  EXPECT_EQ(OperationMode(), 0x40);
  EXPECT_EQ(Info(Request(kFieldbus, 0x0010)), 0x0002);
}

TEST_F(OnlineCommands, RestartKeepsTheDatabaseButNeedsAStartUp) {
  Download(std::vector<uint8_t>(40, 1), "12345678");
  // The start-up commands are not held back by the busy answers that follow a download.
  StartUp();
  EXPECT_EQ(Info(Request(0x4005, 0x0001)), 0x0005);
  EXPECT_FALSE(Run().initialised);
  EXPECT_TRUE(Run().database.complete);
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0008, 256)), 0x00FF);
}

TEST_F(OnlineCommands, NoDatabaseAndUnknownSlavesAreRefused) {
  // This module was never given a database, so it has no checksum to report and refuses with
  // reason 1.
  const QvsMailbox info = AskOne(Request(kFieldbus, 0x0017));
  EXPECT_EQ(sim::Get(info, sim::kInfo), 0x8F02);
  EXPECT_EQ(sim::Extended(info, 7), 1);
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0005, 99 * 256)), sim::kRefuseOutOfRange);
  EXPECT_EQ(Reason(Request(kFieldbus, 0x0077)), sim::kRefuseUnknownCommand);
}

}  // namespace
