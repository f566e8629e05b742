// The host link against a fake hosting program and the scripted module: what
// the host's messages do, a host that cannot be reached or trusted, and the
// calls of the host's identification function.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FakeHost.h"
#include "OnlineFixture.h"
#include "online/Download.h"
#include "online/HostLink.h"
#include "online/ModulePath.h"
#include "online/Startup.h"
#include "pbcore.h"

namespace {

using namespace pb;
using namespace pb::online;
using fake::Answer;
using fake::FakeHost;
using fake::HostScript;
using fake::HostStep;

constexpr int32_t kHostWindow = 4321;
constexpr int32_t kHostPathId = 7;

class HostLinkTest : public fake::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_FALSE(runtime.path().empty());
    engine().frame.hostWindow = kHostWindow;
    engine().frame.setupPathId = kHostPathId;
    engine().frame.hostMode = 1;
    Timing(std::chrono::milliseconds(10));
  }

  void Timing(std::chrono::milliseconds tick) {
    HostLinkSettings settings = engine().online.hostLink.Settings();
    settings.tickPeriod = tick;
    settings.waitPeriod = tick;
    engine().online.hostLink.SetSettings(settings);
  }

  int32_t HandOverDownload() { return DownloadThread(engine(), DownloadMode::Download); }

  pb::ErrorSnapshot Error() { return engine().error.Snapshot(); }

  fake::RuntimeDir runtime;
};

// The fake host runs on its own thread; give it a moment to catch up.
template <class Condition>
bool Eventually(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(HostLinkTest, HostThatReportsDoneTakesOverTheDownload) {
  master().Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));
  ASSERT_EQ(GetPathSelection(engine(), 1, "3.1.0"), 0);
  module.ClearSent();
  FakeHost host(runtime.path(), kHostWindow, {Answer({{{kHostDone, 0}}})});
  ASSERT_TRUE(host.listening());
  engine().online.remainingSteps = 3;

  EXPECT_EQ(HandOverDownload(), 1);
  EXPECT_EQ(engine().online.remainingSteps, 0);
  EXPECT_EQ(engine().online.downloadResult, 0);
  // The host was asked once, with our handle; the engine itself sent no mail.
  ASSERT_EQ(host.Received().size(), 1u);
  EXPECT_EQ(host.Received()[0].wParam, 1);
  EXPECT_EQ(host.Received()[0].lParam, static_cast<int32_t>(::getpid()));
  EXPECT_TRUE(module.Sent().empty());
  // Our path was given up for the host and taken again by the host's identifier.
  EXPECT_EQ(module.destroyCount(), 1);
  EXPECT_EQ(module.lastPathId(), kHostPathId);
  EXPECT_NE(engine().online.openPath.load(), nullptr);
  const std::string log = CommLog();
  EXPECT_NE(log.find("QVS_SelectPath(lxmyPath 7)"), std::string::npos);
  EXPECT_EQ(log.find("dlg."), std::string::npos);
}

TEST_F(HostLinkTest, HostErrorInformationBecomesTheExtendedCode) {
  struct Case {
    int32_t errorInfo;
    int32_t extCode;
  };
  for (const Case c : {Case{1, 3}, Case{2, 4}, Case{3, 5}, Case{0, 0}, Case{7, 0}}) {
    SCOPED_TRACE(c.errorInfo);
    FakeHost host(runtime.path(), kHostWindow, {Answer({{{kHostFailed, c.errorInfo}}})});
    EXPECT_EQ(HandOverDownload(), PBCORE_ERR_COMMUNICATION);
    EXPECT_EQ(engine().online.downloadResult, PBCORE_ERR_COMMUNICATION);
    const pb::ErrorSnapshot error = Error();
    EXPECT_EQ(error.extErrorCode, c.extCode);
    EXPECT_EQ(error.commLogWritten, 0);
    EXPECT_EQ(error.lastLinkStatus, 1);
    const std::string log = CommLog();
    EXPECT_NE(log.find("dlg.KLYTrellanErrorInfo = " + std::to_string(c.errorInfo) + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("dlg.KLYTrellanMessage = 3\r\n"), std::string::npos);
    // Even a failed hand-over leaves the host's path open for the program.
    EXPECT_NE(engine().online.openPath.load(), nullptr);
  }
}

TEST_F(HostLinkTest, StateValuesOtherThanDoneOrFailedDoNotEndTheWait) {
  // States 0, 1 and unknown ones are kept, but the host is given up once it
  // stops saying it is alive; the last state it reported goes to the log.
  FakeHost host(runtime.path(), kHostWindow, {Answer({{{kHostStateZero, 0}}, {{kHostStateOne, 0}}, {{9, 0}}})});
  EXPECT_EQ(HandOverDownload(), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(engine().online.hostLink.Values().state, 9);
  EXPECT_NE(CommLog().find("dlg.KLYTrellanMessage = 9\r\n"), std::string::npos);
  EXPECT_EQ(Error().extErrorCode, 0);
}

TEST_F(HostLinkTest, HostThatKeepsSayingItIsAliveIsWaitedFor) {
  Timing(std::chrono::milliseconds(30));
  // Alive every half tick for longer than five ticks, then done.
  std::vector<HostStep> steps(16, HostStep{{kHostAlive, 0}, 15});
  steps.push_back({{kHostDone, 0}, 15});
  FakeHost host(runtime.path(), kHostWindow, {Answer(steps)});
  EXPECT_EQ(HandOverDownload(), 1);
  const HostLinkValues values = engine().online.hostLink.Values();
  EXPECT_GE(values.tickCount, 6u);
  EXPECT_LT(values.tickCount - values.tickSnapshot, kHostSilentTicks);
}

TEST_F(HostLinkTest, StaleDoneOfAnEarlierHandOverNeverCounts) {
  FakeHost host(runtime.path(), kHostWindow, {Answer({{{kHostDone, 0}}}), Answer({})});
  EXPECT_EQ(HandOverDownload(), 1);
  // The second host stays silent: the first one's "done" must not answer for it.
  EXPECT_EQ(HandOverDownload(), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(host.connections(), 2);
  EXPECT_EQ(engine().online.hostLink.Values().state, -1);
  EXPECT_NE(CommLog().find("dlg.KLYTrellanMessage = -1\r\n"), std::string::npos);
}

TEST_F(HostLinkTest, HostThatCannotBeReachedOrTrustedFailsAtOnce) {
  // The real one-second timer: none of these may wait for the host.
  Timing(std::chrono::milliseconds(1000));
  struct Case {
    const char* name;
    bool listening;
    mode_t folderMode;
    bool unsetFolder;
    bool otherUser;
    const char* text;
  };
  const Case cases[] = {
      {"no host listening", false, 0700, false, false,
       "no hosting program link: cannot connect to the hosting program"},
      {"folder others may enter", true, 0755, false, false,
       "no hosting program link: XDG_RUNTIME_DIR must be a folder of this user with mode 0700"},
      {"no runtime folder", true, 0700, true, false, "no hosting program link: XDG_RUNTIME_DIR is not set"},
      {"host of another user", true, 0700, false, true,
       "no hosting program link: the hosting program's socket belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::RuntimeDir folder;
    // A host that claims "done" the moment it is connected.
    std::unique_ptr<FakeHost> host;
    if (c.listening)
      host = std::make_unique<FakeHost>(folder.path(), kHostWindow, std::vector{HostScript{{{4, 0}}, {}, false}});
    ::chmod(folder.path().c_str(), c.folderMode);
    if (c.unsetFolder) ::unsetenv("XDG_RUNTIME_DIR");
    HostLinkSettings settings = engine().online.hostLink.Settings();
    settings.hostUid = c.otherUser ? ::getuid() + 1 : ::getuid();
    engine().online.hostLink.SetSettings(settings);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HandOverDownload(), PBCORE_ERR_COMMUNICATION);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    const pb::ErrorSnapshot error = Error();
    EXPECT_EQ(error.lastErrorText.substr(0, std::strlen(c.text)), c.text);
    EXPECT_EQ(error.extErrorCode, 0);
    EXPECT_EQ(error.lastLinkStatus, 1);
    EXPECT_EQ(engine().online.downloadResult, PBCORE_ERR_COMMUNICATION);
    EXPECT_EQ(engine().online.hostLink.Values().state, -1);
    EXPECT_NE(engine().online.openPath.load(), nullptr);
    if (host) {
      // Only the host of another user was connected to, and no host was asked.
      if (c.otherUser) {
        EXPECT_TRUE(Eventually([&] { return host->connections() == 1; }));
      }
      EXPECT_EQ(host->connections(), c.otherUser ? 1 : 0);
      EXPECT_TRUE(host->Received().empty());
    }
    ::chmod(folder.path().c_str(), 0700);
  }
}

TEST_F(HostLinkTest, EngineExitEndsAWaitingHandOverAtOnce) {
  Timing(std::chrono::milliseconds(1000));
  FakeHost host(runtime.path(), kHostWindow, {Answer({})});
  ASSERT_EQ(StartDownload(engine(), 1), 2);
  ASSERT_TRUE(Eventually([&] { return !host.Received().empty(); }));
  const auto start = std::chrono::steady_clock::now();
  StopHostLink(engine());
  JoinDownloadThread(engine());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  int32_t remaining = 0;
  EXPECT_EQ(GetDownloadProgress(engine(), remaining), PBCORE_ERR_COMMUNICATION);
}

TEST_F(HostLinkTest, EngineGoingAwayEndsAWaitingHandOverAtOnce) {
  Timing(std::chrono::milliseconds(1000));
  FakeHost host(runtime.path(), kHostWindow, {Answer({})});
  ASSERT_EQ(StartDownload(engine(), 1), 2);
  ASSERT_TRUE(Eventually([&] { return !host.Received().empty(); }));
  const auto start = std::chrono::steady_clock::now();
  pb::ResetEngineForTests();  // joins the download thread
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(HostLinkTest, InitialisationIsHandedOverToo) {
  ASSERT_EQ(GetPathSelection(engine(), 1, "3.1.0"), 0);
  module.ClearSent();
  {
    FakeHost host(runtime.path(), kHostWindow, {Answer({{{kHostDone, 0}}})});
    engine().online.remainingSteps = 2;
    EXPECT_EQ(InitMaster(engine(), 1, 1, -1), 1);
    EXPECT_EQ(engine().online.remainingSteps, 0);
    EXPECT_EQ(host.Received().size(), 1u);
  }
  // No mail of our own: neither the database nor the start-up.
  EXPECT_TRUE(module.Sent().empty());
  EXPECT_NE(engine().online.openPath.load(), nullptr);

  FakeHost failing(runtime.path(), kHostWindow, {Answer({{{kHostFailed, 1}}})});
  EXPECT_EQ(InitMaster(engine(), 1, 1, -1), PBCORE_ERR_COMMUNICATION);
  EXPECT_EQ(Error().extErrorCode, 3);
  EXPECT_EQ(engine().online.downloadResult, PBCORE_ERR_COMMUNICATION);
}

// The host's identification function, as another maker's link library exports it.
struct IdentifyCall {
  int32_t mode;
  int32_t value;
  const void* address;
  std::vector<uint8_t> record;  // mode 1: the packed record up to its stated length
};
std::mutex g_identifyMutex;
std::vector<IdentifyCall> g_identifyCalls;

int32_t RecordIdentify(int32_t mode, int32_t value, void* address) {
  IdentifyCall call{mode, value, address, {}};
  if (mode == 1) {
    const auto* bytes = static_cast<const uint8_t*>(address);
    call.record.assign(bytes, bytes + ((bytes[0] << 8) | bytes[1]));
  }
  std::lock_guard lock(g_identifyMutex);
  g_identifyCalls.push_back(std::move(call));
  return 0;
}

class IdentifyTest : public fake::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    engine().frame.link.kestraIdentify = &RecordIdentify;
    Calls().clear();
  }
  std::vector<IdentifyCall> Calls() {
    std::lock_guard lock(g_identifyMutex);
    return g_identifyCalls;
  }
  void Clear() {
    std::lock_guard lock(g_identifyMutex);
    g_identifyCalls.clear();
  }
};

TEST_F(IdentifyTest, EachPathOpeningShowsTheHostTheCurrentMaster) {
  Clear();
  ASSERT_EQ(GetPathSelection(engine(), 1, "3.1.0"), 0);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].mode, 0);
  EXPECT_EQ(Calls()[0].value, 0);
  EXPECT_EQ(Calls()[0].address, &master());
  // An open path is not opened again.
  ASSERT_EQ(GetPathSelection(engine(), 1, "3.1.0"), 0);
  EXPECT_EQ(Calls().size(), 1u);
  // A failing opening is shown all the same (the stored path is gone here).
  EndInit(engine());
  module.selectStatusById[7] = 5;
  module.userSelectStatus = 5;
  EXPECT_EQ(GetPathSelection(engine(), 1, "3.1.0"), PBCORE_ERR_COMMUNICATION);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[1].mode, 0);
}

TEST_F(IdentifyTest, EverySlaveRecordIsShownInEveryModeOfTheDownload) {
  AddSlaves();
  auto checkRecords = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::vector<IdentifyCall> calls = Calls();
    std::vector<IdentifyCall> records;
    for (const IdentifyCall& c : calls)
      if (c.mode == 1) records.push_back(c);
    ASSERT_EQ(records.size(), 3u);
    // In download order (by station address), each with the record as packed;
    // the slave array keeps the order the slaves were added in.
    const std::vector<size_t> order = master().SlavesInAddressOrder();
    for (size_t k = 0; k < records.size(); ++k) {
      EXPECT_EQ(records[k].value, static_cast<int32_t>(k));
      const pb::SlaveRecord& slave = master().Slaves[order[k]];
      ASSERT_FALSE(records[k].record.empty());
      EXPECT_TRUE(std::equal(records[k].record.begin(), records[k].record.end(), slave.DownloadRecord.begin()));
    }
    EXPECT_EQ(master().Slaves[order[0]].Address, 3u);
    EXPECT_EQ(master().Slaves[0].Address, 17u);
    Clear();
  };

  Clear();
  EXPECT_EQ(ComputeConfigChecksum(engine(), 0).result, 1);
  checkRecords("checksum");

  EXPECT_EQ(WriteDatabaseFile(engine(), 0, (folder / "plant.xml").string()), 1);
  checkRecords("database file");

  ASSERT_EQ(StartDownload(engine(), 1), 5);
  JoinDownloadThread(engine());
  int32_t remaining = -1;
  ASSERT_EQ(GetDownloadProgress(engine(), remaining), 0);
  // The download also opened the path.
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls()[0].mode, 0);
  for (const pb::SlaveRecord& slave : master().Slaves) {
    const auto& sent = module.slaveRecords.at(static_cast<uint8_t>(slave.Address));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), slave.DownloadRecord.begin()));
  }
  checkRecords("download");
}

}  // namespace
