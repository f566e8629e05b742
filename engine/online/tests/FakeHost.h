// A hosting program for the host-link tests: a thread that listens where the
// engine looks for its host and answers each connection from a script.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "online/HostSocket.h"

namespace fake {

using pb::online::HostFrame;

// One message of the host, sent `afterMs` after the previous step.
struct HostStep {
  HostFrame frame;
  int afterMs = 0;
};

struct HostScript {
  // Sent as soon as the connection is accepted, before the engine has asked.
  std::vector<HostFrame> onAccept;
  // Sent once the engine's request has arrived.
  std::vector<HostStep> onRequest;
  // Closes the connection once `onRequest` is sent, instead of staying.
  bool hangUp = false;
};

// A host that says nothing until the engine has asked, then goes through `steps`.
inline HostScript Answer(std::vector<HostStep> steps) {
  return HostScript{{}, std::move(steps), false};
}

class FakeHost {
 public:
  // Listens on "KLYTrellanMsg-<hostWindow>.sock" in `runtimeDir`; connection
  // n is answered by scripts[n], later ones by silence.
  FakeHost(const std::string& runtimeDir, int32_t hostWindow, std::vector<HostScript> scripts);
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  bool listening() const { return listenFd_ >= 0; }
  // The frames the engine sent, over all connections.
  std::vector<HostFrame> Received() const;
  int connections() const { return connections_; }

 private:
  void Run();
  void Serve(int fd, const HostScript& script);
  bool Stopping() const { return stop_; }

  std::string path_;
  int listenFd_ = -1;
  std::vector<HostScript> scripts_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<HostFrame> received_;
  std::thread thread_;
};

// A runtime folder of mode 0700 that lives as long as the object, made the
// process's XDG_RUNTIME_DIR meanwhile.
class RuntimeDir {
 public:
  RuntimeDir();
  ~RuntimeDir();
  RuntimeDir(const RuntimeDir&) = delete;
  RuntimeDir& operator=(const RuntimeDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace fake
