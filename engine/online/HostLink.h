// The link to a hosting program. While a host is present (HostWindow not 0)
// the engine neither downloads a configuration nor initialises a module
// itself: it hands the work to the host and waits for the host's answer,
// giving the host up once it has shown no sign of life for five ticks of a
// one-second timer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "online/HostSocket.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// Messages of the host (wParam). Any other value becomes the state as it is.
enum HostMessage : int32_t {
  kHostStateZero = 0,
  kHostStateOne = 1,
  kHostAlive = 2,
  kHostFailed = 3,  // lParam: the host's error information
  kHostDone = 4,
};

// A hand-over gives up after this many ticks without a sign of life.
inline constexpr uint32_t kHostSilentTicks = 5;

// What the host has reported, and the timer.
struct HostLinkValues {
  int32_t state = -1;         // the last state the host reported; -1 none yet
  int32_t errorInfo = 0;      // error information of the last state 3
  uint32_t tickSnapshot = 0;  // tick count when the host last said it is alive
  uint32_t tickCount = 0;     // ticks of the timer so far
  bool hostGone = false;      // the host closed the connection of this hand-over
};

struct HostLinkSettings {
  std::chrono::milliseconds tickPeriod{1000};
  // A hand-over looks at the host's state once per wait.
  std::chrono::milliseconds waitPeriod{1000};
  // The user the host must run as: our own.
  uid_t hostUid;

  HostLinkSettings();
};

class HostLink {
 public:
  HostLink() = default;
  ~HostLink();
  HostLink(const HostLink&) = delete;
  HostLink& operator=(const HostLink&) = delete;

  // Tests shorten the timer and the waits, and change the user a host must run as.
  void SetSettings(const HostLinkSettings& settings);
  HostLinkSettings Settings() const;

  // One message of the host.
  void HandleMessage(HostFrame message);
  // The host closed the connection: a waiting hand-over stops waiting.
  void HandleHangUp();

  HostLinkValues Values() const;

  // Starts a hand-over: forgets whatever an earlier host reported, so that a
  // stale "done" never counts, and starts the timer when it does not run yet.
  // Answers the generation that WaitPeriod() and Stopped() take. Every
  // BeginHandOver() is followed by one EndHandOver().
  uint64_t BeginHandOver();
  void EndHandOver();

  // Waits one wait period, less when the host hangs up. False when the link
  // was stopped meanwhile.
  bool WaitPeriod(uint64_t generation);

  // True once the link was stopped after the hand-over of `generation` began.
  bool Stopped(uint64_t generation) const;

  // Stops the timer, wakes a waiting hand-over, which then gives up, and
  // waits until a running hand-over has ended: the caller (the engine's exit)
  // unloads the link library next. A later hand-over starts the timer again.
  void Stop();

  // Stops for good: a hand-over that starts afterwards gives up at once
  // (the engine is going away).
  void Shutdown();

 private:
  void RunTimer();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  HostLinkSettings settings_;
  HostLinkValues values_;
  uint64_t generation_ = 0;
  int activeHandOvers_ = 0;
  std::condition_variable handOverEnded_;
  bool stopTimer_ = false;
  bool shutDown_ = false;

  std::mutex threadMutex_;  // guards starting and joining the timer thread
  std::thread timer_;
};

// Hands the download or the initialisation of the current master to the
// hosting program: closes the path, asks the host, waits for its answer and
// reopens the path by the host's path identifier. 1 when the host reports
// "done"; -8 when it failed, stayed silent, hung up or cannot be reached (the
// error state says which, DownloadResult -8; LastErrorText and the
// communication log give the reason).
int32_t HostHandOver(OnlineEngine& engine);

// Stops the host link's timer (engine exit).
void StopHostLink(OnlineEngine& engine);

}  // namespace pb::online
