#include "online/HostLink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "online/Link.h"
#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The host's error information 1 to 3 as the program's extended codes.
int32_t ExtErrorCodeOf(int32_t hostErrorInfo) {
  return hostErrorInfo >= 1 && hostErrorInfo <= 3 ? hostErrorInfo + 2 : 0;
}

// What the host gets as our handle: it names this process.
int32_t OwnHandle() {
  return static_cast<int32_t>(::getpid());
}

// Why a hand-over did not end in "done", in words for the user and the log.
std::string HandOverFailure(const HostLinkValues& outcome, const std::string& unreachable, bool stopped) {
  if (!unreachable.empty()) return "no hosting program link: " + unreachable;
  if (outcome.state == kHostFailed)
    return "the hosting program reported a failure (error information " + std::to_string(outcome.errorInfo) + ")";
  if (outcome.hostGone) return "no hosting program link: the hosting program closed the connection";
  if (stopped) return "the hand-over was given up: the engine is ending";
  return "the hosting program stopped answering";
}

}  // namespace

HostLinkSettings::HostLinkSettings() : hostUid(::getuid()) {}

HostLink::~HostLink() {
  Shutdown();
}

void HostLink::SetSettings(const HostLinkSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  settings_.tickPeriod = std::max(settings_.tickPeriod, milliseconds(1));
  settings_.waitPeriod = std::max(settings_.waitPeriod, milliseconds(1));
}

HostLinkSettings HostLink::Settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void HostLink::HandleMessage(HostFrame message) {
  std::lock_guard lock(mutex_);
  switch (message.wParam) {
    case kHostAlive:
      values_.tickSnapshot = values_.tickCount;
      break;
    case kHostFailed:
      values_.state = kHostFailed;
      values_.errorInfo = message.lParam;
      break;
    default:  // 0, 1, 4 and whatever else the host sends
      values_.state = message.wParam;
      break;
  }
}

void HostLink::HandleHangUp() {
  {
    std::lock_guard lock(mutex_);
    values_.hostGone = true;
  }
  wake_.notify_all();
}

HostLinkValues HostLink::Values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

uint64_t HostLink::BeginHandOver() {
  std::lock_guard threads(threadMutex_);
  std::lock_guard lock(mutex_);
  values_.state = -1;
  values_.errorInfo = 0;
  values_.hostGone = false;
  values_.tickSnapshot = values_.tickCount;
  if (!timer_.joinable() && !shutDown_) timer_ = std::thread(&HostLink::RunTimer, this);
  ++activeHandOvers_;
  return generation_;
}

void HostLink::EndHandOver() {
  {
    std::lock_guard lock(mutex_);
    --activeHandOvers_;
  }
  handOverEnded_.notify_all();
}

bool HostLink::Stopped(uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return generation_ != generation || shutDown_;
}

bool HostLink::WaitPeriod(uint64_t generation) {
  std::unique_lock lock(mutex_);
  const auto until = steady_clock::now() + settings_.waitPeriod;
  const auto stopped = [&] { return generation_ != generation || shutDown_; };
  wake_.wait_until(lock, until, [&] { return stopped() || values_.hostGone; });
  return !stopped();
}

void HostLink::Stop() {
  std::lock_guard threads(threadMutex_);
  {
    std::lock_guard lock(mutex_);
    stopTimer_ = true;
    ++generation_;
  }
  wake_.notify_all();
  if (timer_.joinable()) timer_.join();
  std::unique_lock lock(mutex_);
  handOverEnded_.wait(lock, [&] { return activeHandOvers_ == 0; });
  stopTimer_ = false;
}

void HostLink::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
  }
  Stop();
}

void HostLink::RunTimer() {
  std::unique_lock lock(mutex_);
  auto next = steady_clock::now() + settings_.tickPeriod;
  while (!wake_.wait_until(lock, next, [&] { return stopTimer_; })) {
    ++values_.tickCount;
    const auto now = steady_clock::now();
    next += settings_.tickPeriod;
    // Ticks missed while the machine slept are not made up at once.
    if (next <= now) next = now + settings_.tickPeriod;
  }
}

int32_t HostHandOver(OnlineEngine& engine) {
  HostLink& link = engine.online.hostLink;
  const FrameState& frame = engine.frame;

  // The host opens the path itself. The path taken again afterwards serves
  // the master system that handed over, whether a path was open before or
  // not: the one the hand-over's mails would have been sent for.
  const PathOwner owner = SendingFor::Sender(engine);
  ClosePath(engine);

  const uint64_t generation = link.BeginHandOver();
  struct Active {
    HostLink& link;
    ~Active() { link.EndHandOver(); }
  } active{link};
  const HostLinkSettings settings = link.Settings();
  std::string unreachable;
  HostConnection connection;
  bool asked = false;
  const std::string socketPath = HostSocketPath(std::getenv("XDG_RUNTIME_DIR"), frame.hostWindow, unreachable);
  if (!socketPath.empty() && !link.Stopped(generation) &&
      connection.Connect(socketPath, settings.hostUid, unreachable)) {
    connection.StartReading([&link](HostFrame message) { link.HandleMessage(message); },
                            [&link] { link.HandleHangUp(); });
    asked = connection.Send({kHostStateOne, OwnHandle()});
    if (!asked) unreachable = "the hosting program closed the connection";
  }

  HostLinkValues outcome = link.Values();
  if (asked) {
    for (;;) {
      // A stopped link ends the wait with whatever the host said last.
      const bool waited = link.WaitPeriod(generation);
      outcome = link.Values();
      if (!waited || outcome.state == kHostFailed || outcome.state == kHostDone) break;
      if (outcome.hostGone || outcome.tickCount - outcome.tickSnapshot >= kHostSilentTicks) break;
    }
  }
  // Nothing the host sends from here on counts.
  connection.Close();

  // An engine that is exiting unloads the link library as soon as we are
  // done: a path taken from it now would be left behind open.
  if (!link.Stopped(generation)) {
    OpenCommLog(engine);
    WriteCommLogLine(engine, "QVS_SelectPath(lxmyPath %d)\n", frame.setupPathId);
    QVS_PATH path = nullptr;
    const uint32_t selected = LinkSelectPath(engine, frame.setupPathId, &path);
    std::lock_guard lock(engine.online.mutex);
    engine.online.openPath = selected == 0 ? path : nullptr;
    engine.online.pathOwner = selected == 0 ? owner : PathOwner{};
  }

  if (outcome.state == kHostDone) {
    engine.online.remainingSteps = 0;
    return 1;
  }
  const std::string reason = HandOverFailure(outcome, unreachable, link.Stopped(generation));
  WriteCommLogRaw(engine, "dlg.KLYTrellanErrorInfo = %d\n", outcome.errorInfo);
  WriteCommLogRaw(engine, "dlg.KLYTrellanMessage = %d\n", outcome.state);
  WriteCommLogRaw(engine, "hand-over to the hosting program failed: %s\n", reason.c_str());
  engine.error.SetCommLogWritten(0);
  engine.error.SetLastLinkStatus(1);
  engine.error.SetExtErrorCode(ExtErrorCodeOf(outcome.errorInfo));
  engine.error.SetText(reason);
  engine.online.downloadResult = PBCORE_ERR_COMMUNICATION;
  return PBCORE_ERR_COMMUNICATION;
}

void StopHostLink(OnlineEngine& engine) {
  engine.online.hostLink.Stop();
}

}  // namespace pb::online
