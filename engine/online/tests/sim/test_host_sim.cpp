// The hand-over to a hosting program end to end: the engine set up by a host's
// set-up text, the link library and the simulated module on the driver path,
// and a fake host listening in the runtime folder.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeHost.h"
#include "OnlineFixture.h"
#include "online/Download.h"
#include "online/HostLink.h"
#include "online/ModulePath.h"
#include "pbcore.h"
#include "sim/SimSupport.h"
#include "simcontrol.h"
#include "state/Setup.h"

namespace {

using fake::Answer;
using fake::FakeHost;
using fake::HostScript;
using fake::HostStep;
using pb::online::HostFrame;

constexpr int32_t kHostPathId = 1;  // the simulator's driver path
// The same number goes into the set-up text and to each FakeHost, which is how the engine's
// request reaches the right host.
constexpr int32_t kHostWindow = 4321;

// Brings the engine up in host mode with an empty simulated module and master system 1 selected.
// Each test then starts a FakeHost with a script of replies and triggers a download or an
// initialisation, which the engine hands over instead of doing it itself. The results are read
// from three sides: the engine's calls and log, the host's received requests, and the module's own
// database.
class HostSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runtime.path().empty());
    pb::ResetEngineForTests();
    folder = std::filesystem::temp_directory_path() / ("trellan-host-sim-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Started by a host: its path identifier, its window and host mode 1.
    ASSERT_EQ(pb::Setup("libqvmlink.so?" + folder.string() + "@" + std::to_string(kHostPathId) + "@" +
                        std::to_string(kHostWindow) + "@1")
                  .code,
              0);
    const std::string driver = simtest::BinDir() + "/libzepqvs.so";
    // Opening the same library file again in one process gives the same instance, so these control
    // functions act on the very module state that other users of the file see.
    control = dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(control, nullptr) << dlerror();
    // The library's state can outlive a test in the same process, so old databases and faults are
    // cleared before the engine talks to the module.
    reinterpret_cast<SIM_ResetModules_t>(dlsym(control, "SIM_ResetModules"))();
    reinterpret_cast<SIM_ClearFaults_t>(dlsym(control, "SIM_ClearFaults"))();
    database = reinterpret_cast<SIM_ModuleDatabase_t>(dlsym(control, "SIM_ModuleDatabase"));
    ASSERT_NE(database, nullptr);

    pb::Engine& e = pb::GetEngine();
    e.online.clock = std::make_shared<simtest::FastClock>();
    // The settings are read, changed and written back so that the ones not named here keep their
    // values. With 20 ms ticks, five silent ticks last about 100 ms.
    pb::online::HostLinkSettings settings = e.online.hostLink.Settings();
    settings.tickPeriod = std::chrono::milliseconds(20);
    settings.waitPeriod = std::chrono::milliseconds(20);
    e.online.hostLink.SetSettings(settings);
    pb::MasterRecord& m = fake::AddMasterSystemOne(e);
    m.Slaves.push_back(fake::Slave(3, {fake::Module({0x30}, 5, 4)}));

    ASSERT_EQ(simtest::SelectPath(), 0);
  }

  void TearDown() override {
    // The download thread ends first because it may still use the path and the library. EndInit
    // closes the path before the engine exits, and the folder goes last because the log lies in
    // it.
    pb::online::JoinDownloadThread(pb::GetEngine());
    PBCORE_EndInit();
    if (control != nullptr) dlclose(control);
    PBCORE_Exit();
    pb::ResetEngineForTests();
    std::filesystem::remove_all(folder);
  }

  int32_t Download(int32_t& remaining) { return simtest::DownloadToEnd(remaining); }

  static simtest::ExtError Error() { return simtest::LastExtError(); }

  // Asks the simulator directly, not the engine, so it shows what really reached the module.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  SimDatabase Database() {
    SimDatabase db{};
    EXPECT_EQ(database(kHostPathId, &db), 0);
    return db;
  }

  std::string CommLog() const { return fake::ReadFile((folder / "QVM_IO.log").string()); }
  bool PathOpen() const { return pb::GetEngine().online.openPath.load() != nullptr; }

  fake::RuntimeDir runtime;
  std::filesystem::path folder;
  void* control = nullptr;
  SIM_ModuleDatabase_t database = nullptr;
};

TEST_F(HostSimTest, HostThatReportsDoneCompletesTheDownload) {
  // A script step holds a message and an error information; message 4 reports that the host is
  // done.
  FakeHost host(runtime.path(), kHostWindow, {Answer({{{4, 0}}})});
  ASSERT_TRUE(host.listening());
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), 0);
  EXPECT_EQ(remaining, 0);
  ASSERT_EQ(host.Received().size(), 1u);
  EXPECT_EQ(host.Received()[0].wParam, 1);
  // The request carries the engine's process number, which here is the test's own because both run
  // in one process.
  EXPECT_EQ(host.Received()[0].lParam, static_cast<int32_t>(::getpid()));
  // The engine downloaded nothing itself, and took the host's path again.
  EXPECT_EQ(Database().complete, 0);
  EXPECT_TRUE(PathOpen());
  // The log starts anew with the host's path.
  const std::string log = CommLog();
  EXPECT_NE(log.find("QVS_SelectPath(lxmyPath 1)\r\n"), std::string::npos);
  // The dlg lines are written for a failed hand-over, so a successful one must leave none.
  EXPECT_EQ(log.find("dlg."), std::string::npos);
  // The reopened path talks to the module.
  EXPECT_EQ(PBCORE_IsMasterInitialized(1), -1);
}

TEST_F(HostSimTest, HostThatFailsGivesItsErrorInformation) {
  // Message 0 is a sign of life that does not end the wait; message 3 then reports the failure.
  // Its error information 2 appears unchanged in the log but as 4 in the extended error.
  FakeHost host(runtime.path(), kHostWindow, {Answer({{{0, 0}}, {{3, 2}}})});
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), PBCORE_ERR_COMMUNICATION);
  const simtest::ExtError error = Error();
  EXPECT_EQ(error.status, 1);  // LastLinkStatus
  EXPECT_EQ(error.written, 0);
  EXPECT_EQ(error.ext, 4);
  const std::string log = CommLog();
  EXPECT_NE(log.find("dlg.KLYTrellanErrorInfo = 2\r\ndlg.KLYTrellanMessage = 3\r\n"), std::string::npos);
  EXPECT_TRUE(PathOpen());
  EXPECT_EQ(Database().complete, 0);
}

TEST_F(HostSimTest, SilentHostIsGivenUpAfterFiveTicks) {
  // An empty answer script: the host takes the request and then says nothing, with its connection
  // still open.
  FakeHost host(runtime.path(), kHostWindow, {Answer({})});
  const auto start = std::chrono::steady_clock::now();
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), PBCORE_ERR_COMMUNICATION);
  // The lower bound of 100 ms shows that the wait ran its full five ticks and did not end early on
  // some other error.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * 20));
  const pb::online::HostLinkValues values = pb::GetEngine().online.hostLink.Values();
  EXPECT_GE(values.tickCount - values.tickSnapshot, pb::online::kHostSilentTicks);
  const simtest::ExtError error = Error();
  EXPECT_EQ(error.ext, 0);
  EXPECT_EQ(error.status, 1);
  EXPECT_NE(CommLog().find("dlg.KLYTrellanErrorInfo = 0\r\ndlg.KLYTrellanMessage = -1\r\n"), std::string::npos);
  EXPECT_EQ(host.Received().size(), 1u);
  EXPECT_EQ(error.text, "the hosting program stopped answering");
}

TEST_F(HostSimTest, HostOfAnotherUserIsNotListenedTo) {
  // A socket whose owner is not the user the engine expects: its "done",
  // sent the moment it is connected, must not end the download.
  pb::online::HostLinkSettings settings = pb::GetEngine().online.hostLink.Settings();
  // Expecting the next user number makes the test's own socket look foreign, so no second account
  // is needed.
  settings.hostUid = ::getuid() + 1;
  pb::GetEngine().online.hostLink.SetSettings(settings);
  FakeHost host(runtime.path(), kHostWindow, {HostScript{{{4, 0}}, {}, false}});
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), PBCORE_ERR_COMMUNICATION);
  // The owner is checked before anything is sent, so the host must not have seen a request.
  EXPECT_TRUE(host.Received().empty());
  EXPECT_EQ(Error().text, "no hosting program link: the hosting program's socket belongs to another user");
  EXPECT_TRUE(PathOpen());
}

TEST_F(HostSimTest, RuntimeFolderOthersMayEnterIsRefused) {
  FakeHost host(runtime.path(), kHostWindow, {Answer({{{4, 0}}})});
  // Mode 0711 lets other users enter the folder without listing it, and that alone must be enough
  // for a refusal. The host is already listening, so a missing socket cannot be the cause.
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0711), 0);
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), PBCORE_ERR_COMMUNICATION);
  ::chmod(runtime.path().c_str(), 0700);
  // The refusal has to come before the engine even connects.
  EXPECT_EQ(host.connections(), 0);
  EXPECT_EQ(Error().text, "no hosting program link: XDG_RUNTIME_DIR must be a folder of this user with mode 0700");
  // The log says it too, for whoever reads it later.
  EXPECT_NE(CommLog().find("hand-over to the hosting program failed: no hosting program link: XDG_RUNTIME_DIR "
                           "must be a folder of this user with mode 0700\r\n"),
            std::string::npos);
}

TEST_F(HostSimTest, HostThatHangsUpIsNoticedAtOnce) {
  // The real one-second timer: waiting for five silent ticks would show.
  pb::online::HostLinkSettings settings = pb::GetEngine().online.hostLink.Settings();
  settings.tickPeriod = std::chrono::milliseconds(1000);
  settings.waitPeriod = std::chrono::milliseconds(1000);
  pb::GetEngine().online.hostLink.SetSettings(settings);
  HostScript hangsUp = Answer({{{0, 0}}});
  hangsUp.hangUp = true;
  FakeHost host(runtime.path(), kHostWindow, {hangsUp});
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), PBCORE_ERR_COMMUNICATION);
  const pb::online::HostLinkValues values = pb::GetEngine().online.hostLink.Values();
  EXPECT_TRUE(values.hostGone);
  // Fewer ticks than the silence limit have passed, so the closed connection itself ended the wait
  // and not the timeout.
  EXPECT_LT(values.tickCount - values.tickSnapshot, pb::online::kHostSilentTicks);
  const std::string reason = "no hosting program link: the hosting program closed the connection";
  EXPECT_EQ(Error().text, reason);
  EXPECT_NE(CommLog().find("hand-over to the hosting program failed: " + reason + "\r\n"), std::string::npos);
  EXPECT_TRUE(PathOpen());
}

TEST_F(HostSimTest, HostThatSaysDoneAndHangsUpCompletesTheDownload) {
  // The done message and the hang-up can be noticed together; the message must win, or a finished
  // download would be reported as failed.
  HostScript doneThenGone = Answer({{{4, 0}}});
  doneThenGone.hangUp = true;
  FakeHost host(runtime.path(), kHostWindow, {doneThenGone});
  int32_t remaining = -1;
  EXPECT_EQ(Download(remaining), 0);
  EXPECT_EQ(remaining, 0);
}

TEST_F(HostSimTest, EngineExitWhileTheHostIsAskedLeavesTheLinkLibraryAlone) {
  // The real one-second timer: the exit must not wait for the host.
  pb::online::HostLinkSettings settings = pb::GetEngine().online.hostLink.Settings();
  settings.tickPeriod = std::chrono::milliseconds(1000);
  settings.waitPeriod = std::chrono::milliseconds(1000);
  pb::GetEngine().online.hostLink.SetSettings(settings);
  FakeHost host(runtime.path(), kHostWindow, {Answer({})});
  // DownloadToEnd would poll until the download is over, so its first two steps are done by hand
  // here and the test keeps control while the host is being asked.
  simtest::DefineStationsInTheirFiles();
  ASSERT_EQ(PBCORE_CfgDownload(1), 3);
  // The limit of five seconds turns a request that does not arrive into a failed test instead of
  // an endless loop.
  const auto asked = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (host.Received().empty() && std::chrono::steady_clock::now() < asked)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The exit must fall into the time when the request is out and unanswered; otherwise the timing
  // below would prove nothing.
  ASSERT_EQ(host.Received().size(), 1u);

  const auto start = std::chrono::steady_clock::now();
  PBCORE_Exit();
  // 900 ms is less than one tick of 1000 ms, so the exit has to interrupt the wait and cannot sit
  // out even a single tick.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  pb::online::JoinDownloadThread(pb::GetEngine());
  // The given-up hand-over took no path from the library being unloaded.
  EXPECT_FALSE(PathOpen());
  const std::string log = CommLog();
  EXPECT_EQ(log.find("QVS_SelectPath"), std::string::npos);
  EXPECT_NE(log.find("dlg.KLYTrellanErrorInfo = 0\r\ndlg.KLYTrellanMessage = -1\r\n"), std::string::npos);
  int32_t remaining = 0;
  // The abandoned download keeps reporting its failure after the engine has exited.
  EXPECT_EQ(PBCORE_GetDownloadProgress(&remaining), PBCORE_ERR_COMMUNICATION);
}

TEST_F(HostSimTest, InitialisationIsLeftToTheHost) {
  {
    simtest::DefineStationsInTheirFiles();
    // The inner block ends this host before the next one is started for the same window number.
    FakeHost host(runtime.path(), kHostWindow, {Answer({{{4, 0}}})});
    EXPECT_EQ(PBCORE_InitMaster(1, 1, -1), 1);
    EXPECT_EQ(host.Received().size(), 1u);
  }
  // Neither the master record nor the start-up came from us.
  const SimDatabase db = Database();
  EXPECT_EQ(db.complete, 0);
  EXPECT_EQ(db.initialised, 0);
  EXPECT_TRUE(PathOpen());
  EXPECT_NE(CommLog().find("QVS_SelectPath(lxmyPath 1)\r\n"), std::string::npos);

  FakeHost failing(runtime.path(), kHostWindow, {Answer({{{3, 3}}})});
  EXPECT_EQ(PBCORE_InitMaster(1, 1, -1), PBCORE_ERR_COMMUNICATION);
  // Error information 3 comes out as 5 here, just as 2 came out as 4 for a failed download.
  EXPECT_EQ(Error().ext, 5);
  int32_t remaining = 0;
  EXPECT_EQ(PBCORE_GetDownloadProgress(&remaining), PBCORE_ERR_COMMUNICATION);
}

// With no path open before, the path taken again after the host's start-up
// serves the master system that handed over: its next mails go over it.
TEST_F(HostSimTest, ThePathTakenAfterTheHostsStartUpServesTheMasterSystem) {
  // Closes the path that the set-up opened, so a path open later can only come from the hand-over.
  ASSERT_EQ(PBCORE_EndInit(), 1);
  ASSERT_FALSE(PathOpen());
  {
    simtest::DefineStationsInTheirFiles();
    FakeHost host(runtime.path(), kHostWindow, {Answer({{{4, 0}}})});
    ASSERT_EQ(PBCORE_InitMaster(1, 1, -1), 1);
  }
  ASSERT_TRUE(PathOpen());
  // The reopened path must be recorded as belonging to master system 1, not merely be open.
  EXPECT_EQ(pb::online::OpenPathOwner(pb::GetEngine()).masterNo, 1);
  // The module holds no database: the answer comes from it.
  EXPECT_EQ(PBCORE_IsMasterInitialized(1), -1) << Error().text;
}

}  // namespace
