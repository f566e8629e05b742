// Every export of the interface, called with master system 1's path open and
// master system 2 current: master system 1's module receives no mail of it.
// The calls come from the export list itself and their arguments from their
// parameter types, so that an export added later is called here too without
// anyone remembering to. And the engine's own threads, which send for the
// master system they were started for, still reach its module while the
// program has another one current.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sim/TwoPathsFixture.h"

namespace {

using simtest::kPathOf;
using simtest::TwoPaths;

// ---------------------------------------------------------------------------
// The arguments a call gets, by parameter type.

// Numbers that never name master system 1: master system 2's number and
// master address, its stations' addresses, 0 and -1. Its station 3 (which
// the fixture gives it here) stands where master system 1's stands on the
// other bus, and makes 3 a mode too: entering monitor mode.
constexpr int32_t kNumbers[] = {2, 3, 4, 7, 0, -1};
// A GSD file name of master system 2's stations and a value text.
const char* const kTexts[] = {"slave2.gsd", "0x5A;0x5B"};

template <class T>
inline constexpr bool kNoArgumentFor = false;

// One argument of type T for the k-th value of its kind, kept alive through
// the call. An export with a parameter of another type stops the build here.
template <class T>
struct Argument {
  static_assert(kNoArgumentFor<T>, "an export takes a parameter of a type this test makes no argument of yet");
};

template <>
struct Argument<int32_t> {
  static constexpr size_t kValues = std::size(kNumbers);
  void Set(size_t k) { value = kNumbers[k % kValues]; }
  int32_t Get() { return value; }
  std::string Show() const { return std::to_string(value); }
  int32_t value = 0;
};

template <>
struct Argument<double> {
  static constexpr size_t kValues = std::size(kNumbers);
  void Set(size_t k) { value = kNumbers[k % kValues]; }
  double Get() { return value; }
  std::string Show() const { return std::to_string(value); }
  double value = 0;
};

// An in-out number (a mode going in, a state coming out).
template <>
struct Argument<int32_t*> {
  static constexpr size_t kValues = std::size(kNumbers);
  void Set(size_t k) { cell = kNumbers[k % kValues]; }
  int32_t* Get() { return &cell; }
  std::string Show() const { return "&" + std::to_string(cell); }
  int32_t cell = 0;
};

// Only ever an answer.
template <>
struct Argument<uint32_t*> {
  static constexpr size_t kValues = 1;
  void Set(size_t) { cell = 0; }
  uint32_t* Get() { return &cell; }
  std::string Show() const { return "&0"; }
  uint32_t cell = 0;
};

template <>
struct Argument<PbcoreText*> {
  static constexpr size_t kValues = std::size(kTexts);
  void Set(size_t k) {
    const std::string value = kTexts[k % kValues];
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy(value.begin(), value.end(), buffer.begin());
    text = PbcoreText{buffer.data(), static_cast<int32_t>(value.size()), PBCORE_TEXT_CAPACITY};
    shown = "\"" + value + "\"";
  }
  PbcoreText* Get() { return &text; }
  std::string Show() const { return shown; }
  std::vector<char> buffer = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, 0);
  PbcoreText text{};
  std::string shown;
};

// Callbacks and their contexts: none.
template <class T>
struct NoArgument {
  static constexpr size_t kValues = 1;
  void Set(size_t) {}
  T Get() { return nullptr; }
  std::string Show() const { return "null"; }
};
template <>
struct Argument<void*> : NoArgument<void*> {};
template <>
struct Argument<PbcoreMessagePump> : NoArgument<PbcoreMessagePump> {};
template <>
struct Argument<PbcoreLoadProgress> : NoArgument<PbcoreLoadProgress> {};

// Which value each parameter takes in one call: all the first, all the k-th,
// and each parameter through its values while the others take their first.
template <size_t N>
std::vector<std::array<size_t, N>> Choices(const std::array<size_t, N>& counts) {
  std::set<std::array<size_t, N>> seen;
  std::vector<std::array<size_t, N>> choices;
  auto add = [&](const std::array<size_t, N>& c) {
    if (seen.insert(c).second) choices.push_back(c);
  };
  const size_t most = std::max<size_t>(1, N == 0 ? 1 : *std::max_element(counts.begin(), counts.end()));
  for (size_t k = 0; k < most; ++k) {
    std::array<size_t, N> c{};
    for (size_t p = 0; p < N; ++p) c[p] = k % counts[p];
    add(c);
  }
  for (size_t p = 0; p < N; ++p) {
    for (size_t k = 1; k < counts[p]; ++k) {
      std::array<size_t, N> c{};
      c[p] = k;
      add(c);
    }
  }
  return choices;
}

template <class... Params, size_t... I>
int32_t Invoke(int32_t (*function)(Params...), const std::array<size_t, sizeof...(Params)>& choice, std::string& shown,
               std::index_sequence<I...>) {
  std::tuple<Argument<Params>...> arguments;
  (std::get<I>(arguments).Set(choice[I]), ...);
  ((shown += (I == 0 ? "" : ", ") + std::get<I>(arguments).Show()), ...);
  return function(std::get<I>(arguments).Get()...);
}

struct Export {
  std::string name;
  size_t choices = 0;
  std::function<int32_t(size_t choice, std::string& shown)> call;
};

template <class... Params>
Export MakeExport(const char* name, int32_t (*function)(Params...)) {
  const auto choices = Choices<sizeof...(Params)>({Argument<Params>::kValues...});
  return {name, choices.size(), [function, choices](size_t i, std::string& shown) {
            return Invoke(function, choices[i], shown, std::index_sequence_for<Params...>{});
          }};
}

// Every export of the interface. None is passed over: PBCORE_Exit ends the
// engine, but each call's situation is set up anew; the path dialog of
// PBCORE_HWSel is answered by the simulated router's choice, which the test
// sets to master system 2's path as its user would choose its module.
const std::vector<Export>& Exports() {
  static const std::vector<Export> all = {
#define PBCORE_GATE_EXPORT(name, params) MakeExport(#name, &name),
      PBCORE_FUNCTIONS(PBCORE_GATE_EXPORT)
#undef PBCORE_GATE_EXPORT
  };
  return all;
}

// ---------------------------------------------------------------------------

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the refusal of a request of master system 2 says with master system
// 1's path open.
std::string RefusalNamingPathOne() {
  return "the open path (path " + std::to_string(kPathOf[1]) +
         ") leads to the master module of master system 1; PBCORE_GetPathSelection(2) opens master system 2's";
}

class EveryExport : public TwoPaths, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    TwoPaths::SetUp();
    if (HasFatalFailure()) return;
    // A project saved under a relative name lands beside the test's files.
    workFolder = folder.string() + "-work";
    std::filesystem::create_directories(workFolder);
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(workFolder);
    ChooseMasterSystemTwosPathInTheRouter();
  }

  void BuildMasterSystems(pb::Engine& e) override {
    TwoPaths::BuildMasterSystems(e);
    pb::SlaveRecord three = fake::Slave(3, {fake::Module({0x10}, 1, 0)});
    three.GSDFileName = "slave2.gsd";
    MasterSystem(2).Slaves.push_back(three);
  }

  void TearDown() override {
    std::filesystem::current_path(previousFolder);
    std::filesystem::remove_all(workFolder);
    if (!keptRouterChoice.empty()) {
      std::ofstream(routerChoice, std::ios::binary) << keptRouterChoice;
    } else {
      std::filesystem::remove(routerChoice);
    }
    TwoPaths::TearDown();
  }

  // The simulated router's answer to a path dialog: master system 2's path,
  // the two paths as they are by default.
  void ChooseMasterSystemTwosPathInTheRouter() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    routerChoice = std::filesystem::path(config) / "trellan" / "simulator-paths.ini";
    std::filesystem::create_directories(routerChoice.parent_path());
    if (std::filesystem::exists(routerChoice)) keptRouterChoice = ReadAll(routerChoice);
    std::ofstream(routerChoice, std::ios::binary)
        << "[router]\nselected = 2\n"
        << "[path1]\ntype = driver\nname = Simulated Ferrix-M (parallel)\n"
        << "[path2]\ntype = serial\nname = Simulated Ferrix-M (serial)\nserialnumber = 0x00A10002\n";
  }

  // The engine set up anew with both master systems, each module holding its
  // own master system's configuration (downloaded again where a call changed
  // it), master system 1's path open and master system 2 current.
  void Afresh() {
    WaitForEngineThreads();
    PBCORE_EndInit();
    PBCORE_Exit();
    pb::ResetEngineForTests();
    ASSERT_EQ(pb::Setup("libqvmlink.so?" + folder.string()).code, 0);
    pb::Engine& e = pb::GetEngine();
    e.online.clock = std::make_shared<simtest::FastClock>();
    BuildMasterSystems(e);
    simtest::DefineStationsInTheirFiles();
    for (int32_t n : {1, 2}) {
      if (modules[n]->Database().checksumText == Checksum(n)) continue;
      ASSERT_EQ(DownloadOf(n), 0) << n;
    }
    ASSERT_EQ(Select(1), 0);
    ASSERT_EQ(pb::online::OpenPathOwner(e).masterNo, 1);
    ASSERT_GE(PBCORE_SetActiveSlave(2, 4), 0);
    ASSERT_EQ(e.project.CurrentMaster + 1, 2);
  }

  // What a call started behind it has ended: a download has run to its end,
  // a monitor thread has stopped (without a mail of its own).
  static void WaitForEngineThreads() {
    pb::Engine& e = pb::GetEngine();
    pb::online::JoinDownloadThread(e);
    pb::online::StopMonitorThread(e);
  }

  std::filesystem::path workFolder;
  std::filesystem::path previousFolder;
  std::filesystem::path routerChoice;
  std::string keptRouterChoice;
};

TEST_P(EveryExport, SendsNothingToTheModuleOfAnotherMasterSystemOverItsOpenPath) {
  const Export& call = Exports()[GetParam()];
  for (size_t choice = 0; choice < call.choices; ++choice) {
    Afresh();
    if (HasFatalFailure()) return;
    const int32_t mailsBefore = modules[1]->MailsSent();
    std::string shown;
    const int32_t result = call.call(choice, shown);
    WaitForEngineThreads();
    const std::string made = call.name + "(" + shown + ") answered " + std::to_string(result);
    EXPECT_EQ(modules[1]->MailsSent(), mailsBefore) << made;

    // A refusal names the open path and leaves nothing of a failed mail
    // behind: no link status, no download result, the path open as it was.
    if (result != PBCORE_ERR_NO_PATH) continue;
    pb::Engine& e = pb::GetEngine();
    const simtest::ExtError error = simtest::LastExtError();
    EXPECT_EQ(error.text, RefusalNamingPathOne()) << made;
    EXPECT_EQ(error.status, 0) << made;
    EXPECT_EQ(e.online.downloadResult.load(), 0) << made;
    EXPECT_EQ(pb::online::OpenPathOwner(e).masterNo, 1) << made;
    EXPECT_EQ(ReadAll(folder / PBCORE_COMM_LOG_NAME).find("SendMailbox Error"), std::string::npos) << made;
  }
}

INSTANTIATE_TEST_SUITE_P(Interface, EveryExport, ::testing::Range(size_t{0}, Exports().size()),
                         [](const auto& info) { return Exports()[info.param].name; });

// ---------------------------------------------------------------------------
// The engine's own threads send for the master system they were started for,
// not for the one the program has current meanwhile.

TEST_F(TwoPaths, TheMonitorOfOneMasterSystemGoesOnWhileAnotherIsCurrent) {
  ASSERT_GE(PBCORE_MonitorModify(PBCORE_MONITOR_ENTER, 1), 0);
  ASSERT_TRUE(MonitorCycles());
  ASSERT_GE(PBCORE_SetActiveSlave(2, 4), 0);
  ASSERT_EQ(pb::GetEngine().project.CurrentMaster + 1, 2);

  const int32_t mailsBefore = modules[1]->MailsSent();
  EXPECT_TRUE(MonitorCycles());
  EXPECT_TRUE(MonitorCycles());
  EXPECT_TRUE(MonitorRunning());
  EXPECT_EQ(pb::GetEngine().online.monitor.monitorStatus.load(), 0u);
  EXPECT_GT(modules[1]->MailsSent(), mailsBefore);
  EXPECT_EQ(pb::online::OpenPathOwner(pb::GetEngine()).masterNo, 1);
}

TEST_F(TwoPaths, ADownloadReachesItsModuleWhileTheProgramMakesAnotherMasterSystemCurrent) {
  ChangeProject(2);
  // Slow answers keep the download going while the program selects.
  const SimFault slow{SIM_FAULT_DELAY, 4, 150, kPathOf[2], nullptr};
  ASSERT_EQ(modules[2]->inject(&slow), 0);
  const int32_t steps = PBCORE_CfgDownload(2);
  ASSERT_GT(steps, 0);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(pb::GetEngine().project.CurrentMaster + 1, 1);
  EXPECT_TRUE(pb::GetEngine().online.downloadRunning.load());

  int32_t remaining = steps;
  int32_t result = 0;
  do {
    result = PBCORE_GetDownloadProgress(&remaining);
  } while (remaining > 0 && result >= 0);
  pb::online::JoinDownloadThread(pb::GetEngine());
  EXPECT_EQ(PBCORE_GetDownloadProgress(&remaining), 0) << simtest::LastExtError().text;
  EXPECT_EQ(modules[2]->Database().checksumText, Checksum(2));
  EXPECT_EQ(modules[2]->Database().slaveCount, static_cast<int32_t>(MasterSystem(2).Slaves.size()));
}

// The program's events while the module start-up of master system 1 waits:
// they select master system 2 and write its outputs, which master system 1's
// path must not carry although the start-up they run inside sends over it.
struct Pumped {
  int32_t calls = 0;
  int32_t written = 0;  // what writing master system 2's outputs answered
};

int32_t SelectMasterSystemTwoAndWrite(void* context) {
  auto* pumped = static_cast<Pumped*>(context);
  if (pumped->calls++ > 0) return 0;
  PBCORE_SetActiveSlave(2, 4);
  std::vector<char> buffer(PBCORE_TEXT_CAPACITY + 1, 0);
  const std::string values = "0x5A;0x5B";
  std::copy(values.begin(), values.end(), buffer.begin());
  PbcoreText text{buffer.data(), static_cast<int32_t>(values.size()), PBCORE_TEXT_CAPACITY};
  pumped->written = PBCORE_SetDPRAddressData(0, 2, PBCORE_VALUE_HEX, &text);
  return 0;
}

// The start-up goes on for the master system it was asked for, the wait and
// the mails after it, whatever the events select; a call the events make is
// judged for the master system current in it, not the start-up's.
TEST_F(TwoPaths, TheStartUpKeepsItsMasterSystemAndTheCallsOfThePumpTheirs) {
  ASSERT_EQ(Select(1), 0);
  Pumped pumped;
  ASSERT_EQ(PBCORE_SetMessagePump(&SelectMasterSystemTwoAndWrite, &pumped), 1);
  const std::vector<uint8_t> outputsBefore = modules[1]->Outputs();
  // The module's first answer to the wait comes late: the pump runs meanwhile.
  const SimFault slow{SIM_FAULT_DELAY, 1, 200, kPathOf[1], nullptr};
  ASSERT_EQ(modules[1]->inject(&slow), 0);
  const int32_t mailsBefore = modules[1]->MailsSent();

  const int32_t started = PBCORE_InitMaster(0, static_cast<int32_t>(MasterSystem(1).Block.StationAddress), 0);
  PBCORE_SetMessagePump(nullptr, nullptr);
  EXPECT_EQ(started, 1) << simtest::LastExtError().text;
  EXPECT_GE(pumped.calls, 1);
  EXPECT_EQ(pb::GetEngine().project.CurrentMaster + 1, 2);
  EXPECT_EQ(pumped.written, PBCORE_ERR_NO_PATH);
  EXPECT_EQ(modules[1]->Outputs(), outputsBefore);
  // The wait's requests and the four start-up mails.
  EXPECT_GE(modules[1]->MailsSent(), mailsBefore + 5);
  EXPECT_EQ(pb::online::OpenPathOwner(pb::GetEngine()).masterNo, 1);
}

}  // namespace
