// Two host threads call the engine at once: one reads all the time while the
// other edits, saves and loads the project, downloads it into the simulated
// module and runs monitor mode. The engine serialises the calls; a reader
// never sees a half-made change, nothing fails with an exception, and the
// engine's own threads (download, monitor) never race with either caller.
// Built with -DTRELLAN_SANITIZE=thread this runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "InterfaceSupport.h"
#include "state/Engine.h"

namespace {

using itest::Buffer;

class TwoCallers : public ::testing::Test {
 protected:
  void SetUp() override {
    pb::ResetEngineForTests();
    folder = std::filesystem::temp_directory_path() / ("trellan-two-callers-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Buffer setup("libqvmlink.so?" + folder.string());
    ASSERT_EQ(PBCORE_Setup(&setup.text), 0);
    Buffer master(itest::DemoGsdDir() + "/ZEPF0A1C.GSD");
    ASSERT_EQ(PBCORE_Install(&master.text), 1);
    for (const char* file : {"ZEP0B10.GSD", "ZEP0B13.GSD"}) {
      Buffer slave(itest::DemoGsdDir() + "/" + file);
      ASSERT_EQ(PBCORE_Install(&slave.text), 1);
    }
    Buffer name("ZEPF0A1C.GSD");
    ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&name.text), 1);
    Buffer masterName("Master");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &masterName.text), 1);
    AddSlave(3, "ZEP0B10.GSD", "IO");
    AddSlave(6, "ZEP0B13.GSD", "Encoder");
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
  }

  void TearDown() override {
    PBCORE_MonitorModify(0, 1);
    PBCORE_EndInit();
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  static void AddSlave(int32_t address, const char* gsd, const char* name) {
    Buffer file(gsd);
    ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&file.text), 0);
    Buffer slaveName(name);
    ASSERT_GE(PBCORE_AddSlave(1, address, &slaveName.text), 0);
    ASSERT_GE(PBCORE_SetActiveSlave(1, address), 0);
  }

  std::filesystem::path folder;
};

// What the reader saw that it must never see.
struct ReaderFindings {
  int calls = 0;
  int exceptions = 0;     // -25 from any call
  int masterMissing = 0;  // master 1 absent although it never goes away
};

// The engine's one cursor (the current master and slave) is the host's to
// share out: a select-then-act pair and a walk over the slaves both move it,
// so a host that runs them on two threads keeps them apart itself, as a
// commissioning tool's reader and writer would. Single reads need no such
// lock; the engine's own lock keeps each call whole.
struct CursorUse {
  std::mutex lock;
};

// How many calls the reader has made so far, for the writer to wait on.
std::atomic<int> readerCalls{0};

ReaderFindings ReadUntil(const std::atomic<bool>& stop, CursorUse& cursor) {
  ReaderFindings found;
  Buffer b;
  int32_t value = 0;
  auto note = [&](int32_t result) {
    ++found.calls;
    readerCalls.fetch_add(1);
    if (result == PBCORE_ERR_ENGINE_EXCEPTION) ++found.exceptions;
    return result;
  };
  while (!stop.load()) {
    if (note(PBCORE_GetMaster(1, &value, &b.text)) != 1) ++found.masterMissing;
    note(PBCORE_GetSetMasterProperty(1, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, &b.text));
    note(PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_GET, &b.text));
    // A walk over the slaves moves the cursor that the writer's pairs select
    // with: it holds the host's cursor lock, so no pair of the writer's runs
    // into it. A load of the writer's may still come between two of its
    // calls, so only each answer is judged, not the walk as a whole.
    {
      const std::lock_guard<std::mutex> walk(cursor.lock);
      for (int32_t r = note(PBCORE_GetFirstSlave(1, &value, &b.text)), n = 0; r == 1 && n < 200; ++n)
        r = note(PBCORE_GetNextSlave(&value, &b.text));
    }
    note(PBCORE_GetPBAddresses(1, &b.text));
    int32_t state = 1;
    note(PBCORE_GetSlaveDiag(3, &state, &b.text));
    note(PBCORE_GetModuleIOInStr(3, 1, 0, &state, &b.text));
    note(PBCORE_Project_Changed());
    int32_t written = 0;
    note(PBCORE_GetExtErrorInfo(&written, &value, &b.text));
    uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
    note(PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, 0));
  }
  return found;
}

TEST_F(TwoCallers, ReadsWhileAnotherThreadSavesLoadsChangesDownloadsAndMonitors) {
  std::atomic<bool> stop{false};
  ReaderFindings found;
  CursorUse cursor;
  readerCalls = 0;
  std::thread reader([&] { found = ReadUntil(stop, cursor); });

  const std::string project = (folder / "Two.xml").string();
  const std::string saved = (folder / "Two" / "Two.xml").string();
  int exceptions = 0;
  auto check = [&](int32_t result) {
    if (result == PBCORE_ERR_ENGINE_EXCEPTION) ++exceptions;
    return result;
  };
  for (int round = 0; round < 15; ++round) {
    Buffer comment("round " + std::to_string(round));
    check(PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, &comment.text));
    Buffer gsd("ZEP0B10.GSD");
    check(PBCORE_SetCurrentGSD_GetTreeViewPath(&gsd.text));
    Buffer name("Extra");
    if (check(PBCORE_AddSlave(1, 20 + round % 3, &name.text)) >= 0 && round % 2 == 0) {
      // Select and remove as one step of the host's: the reader's walk must
      // not move the current slave in between and have its station removed.
      const std::lock_guard<std::mutex> pair(cursor.lock);
      check(PBCORE_SetActiveSlave(1, 20 + round % 3));
      check(PBCORE_RemSlave());
    }
    Buffer save(project + "@" + itest::DemoGsdDir() + "@1.0.0");
    EXPECT_EQ(check(PBCORE_SaveXML(&save.text)), 0);
    Buffer load(saved);
    EXPECT_EQ(check(PBCORE_LoadXML(&load.text)), 1);
    Buffer info;
    while (PBCORE_LoadXML_GetLoadInfo(&info.text) == 0) {
    }
  }

  // Online: a download, then monitor mode with writes, while the reader goes on.
  Buffer version("1.0.0");
  ASSERT_EQ(check(PBCORE_GetPathSelection(1, &version.text)), 1);
  ASSERT_GT(check(PBCORE_CfgDownload(1)), 0);
  int32_t remaining = 1;
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = check(PBCORE_GetDownloadProgress(&remaining));
  EXPECT_EQ(result, 0);
  ASSERT_EQ(remaining, 0);
  ASSERT_EQ(check(PBCORE_MonitorModify(1, 1)), 0);
  // Monitor mode runs a while and until the reader has read often enough:
  // on a busy machine the reader may have had little of the time so far.
  constexpr int kLeastReaderCalls = 100;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  for (int i = 0; std::chrono::steady_clock::now() < until || readerCalls.load() <= kLeastReaderCalls; ++i) {
    Buffer out(std::to_string(i % 256) + ";" + std::to_string((i * 7) % 256));
    check(PBCORE_SetModuleIOOutStr(3, 1, 3, &out.text));
    Buffer comment("monitor " + std::to_string(i));
    check(PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, &comment.text));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(check(PBCORE_MonitorModify(0, 1)), 1);

  stop = true;
  reader.join();
  EXPECT_EQ(exceptions, 0);
  EXPECT_GT(found.calls, kLeastReaderCalls);
  EXPECT_EQ(found.exceptions, 0);
  EXPECT_EQ(found.masterMissing, 0);

  // The project as the writer left it: each station once.
  std::set<int32_t> addresses;
  Buffer b;
  int32_t address = 0;
  for (int32_t r = PBCORE_GetFirstSlave(1, &address, &b.text); r == 1; r = PBCORE_GetNextSlave(&address, &b.text))
    EXPECT_TRUE(addresses.insert(address).second) << address;
  EXPECT_TRUE(addresses.count(3) == 1 && addresses.count(6) == 1);
}

// The engine lock covers one call, so a select-then-act pair is whole only
// while no other thread moves the current slave in between. The calls that
// select nothing (reads by station address, the address list, the change
// test) move none: a pair of one thread stays whole whatever another thread
// reads meanwhile.
TEST_F(TwoCallers, ReadsOfAnotherThreadLeaveASelectThenActPairWhole) {
  AddSlave(4, "ZEP0B10.GSD", "Late");  // the slave array is no longer in the order of addresses
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    Buffer b;
    while (!stop.load()) {
      int32_t state = PBCORE_SLAVE_DIAG_STATE_ONLY;
      PBCORE_GetSlaveDPRInAddrStr(1, 3, &b.text);
      PBCORE_GetSlaveDPROutAddrStr(1, 4, &b.text);
      PBCORE_GetSlaveDiag(3, &state, &b.text);
      PBCORE_GetModuleIOInStr(3, 1, 0, &state, &b.text);
      PBCORE_GetPBAddresses(1, &b.text);
      PBCORE_Project_Changed();
      reads.fetch_add(1);
    }
  });
  // The pairs go on until the reader has read between them often enough,
  // however the machine's load shares the time out between the two threads:
  // a count of pairs alone may end before the reader's first round.
  constexpr int kLeastPairs = 4000;
  constexpr int kLeastReads = 200;
  int pairs = 0;
  int failed = 0;
  for (; pairs < kLeastPairs || reads.load() < kLeastReads; ++pairs) {
    if (PBCORE_SetActiveSlave(1, 6) < 0) ++failed;
    Buffer comment("for 6 #" + std::to_string(pairs));
    if (PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_SET, &comment.text) != 1) ++failed;
  }
  stop = true;
  reader.join();
  EXPECT_EQ(failed, 0) << "of " << pairs << " pairs";
  Buffer b;
  for (const int32_t other : {3, 4}) {
    ASSERT_GE(PBCORE_SetActiveSlave(1, other), 0);
    EXPECT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, &b.text), 1);
    EXPECT_EQ(b.Str(), "") << other;
  }
  ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
  EXPECT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, &b.text), 1);
  EXPECT_EQ(b.Str(), "for 6 #" + std::to_string(pairs - 1));
}

}  // namespace
