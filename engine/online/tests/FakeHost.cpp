/*
 * Plays the host's end of a Unix stream socket on a thread of its own. The constructor binds and
 * listens, Run accepts one connection after another, and Serve plays that connection's script
 * while recording the frames that arrive. Waits check the stop flag at short intervals, so the
 * destructor can join the thread. RuntimeDir provides a temporary folder as XDG_RUNTIME_DIR and
 * puts the earlier setting back.
 */
#include "FakeHost.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fake {

namespace {

// Bounds how long a waiting thread takes to notice the stop flag.
constexpr int kPollMs = 5;

// Waits until `fd` is readable; false when the host is told to stop first.
template <class Stopping>
bool WaitReadable(int fd, Stopping stopping) {
  // A timeout or a failed poll just checks the flag again. A hang-up also makes poll return, and
  // the recv that follows then reports it.
  while (!stopping()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) > 0) return true;
  }
  return false;
}

}  // namespace

// On any failure listenFd_ stays -1 and no thread starts; listening() tells the test.
FakeHost::FakeHost(const std::string& runtimeDir, int32_t hostWindow, std::vector<HostScript> scripts)
    : path_(runtimeDir + "/KLYTrellanMsg-" + std::to_string(hostWindow) + ".sock"), scripts_(std::move(scripts)) {
  sockaddr_un address{};
  if (path_.size() >= sizeof address.sun_path) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  ::unlink(path_.c_str());
  // bind fails if the name already exists, hence the unlink before it.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return;
  }
  // Set before the thread starts, because Run reads it without a lock.
  listenFd_ = fd;
  thread_ = std::thread([this] { Run(); });
}

FakeHost::~FakeHost() {
  // The thread must have ended before the descriptor it polls is closed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(path_.c_str());
  }
}

std::vector<HostFrame> FakeHost::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void FakeHost::Run() {
  while (WaitReadable(listenFd_, [this] { return Stopping(); })) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Connections beyond the scripts get an empty one: their frames are recorded but not answered.
    const int n = connections_++;
    Serve(fd, n < static_cast<int>(scripts_.size()) ? scripts_[static_cast<size_t>(n)] : HostScript{});
    ::close(fd);
  }
}

void FakeHost::Serve(int fd, const HostScript& script) {
  auto send = [fd](HostFrame frame) {
    // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE that would end the
    // test process.
    const auto bytes = pb::online::EncodeHostFrame(frame);
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  };
  // Reads one frame; false when the engine hung up or the host stops.
  auto receive = [&](HostFrame& frame) {
    std::array<uint8_t, pb::online::kHostFrameSize> bytes{};
    size_t filled = 0;
    // A stream may deliver a frame in pieces, so it is collected until complete.
    while (filled < bytes.size()) {
      if (!WaitReadable(fd, [this] { return Stopping(); })) return false;
      const ssize_t n = ::recv(fd, bytes.data() + filled, bytes.size() - filled, 0);
      if (n <= 0) return false;
      filled += static_cast<size_t>(n);
    }
    frame = pb::online::DecodeHostFrame(bytes);
    return true;
  };

  for (HostFrame frame : script.onAccept) send(frame);
  HostFrame request;
  if (!receive(request)) return;
  {
    // Recorded before any answer goes out, so a test that has its answer finds the request in
    // Received().
    std::lock_guard lock(mutex_);
    received_.push_back(request);
  }
  for (const HostStep& step : script.onRequest) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.afterMs);
    // Sleeps in short slices so that a long afterMs does not hold up the destructor.
    while (std::chrono::steady_clock::now() < until && !Stopping())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!send(step.frame)) return;
  }
  if (script.hangUp) return;
  // Stay connected until the engine is done with us.
  HostFrame more;
  while (receive(more)) {
    std::lock_guard lock(mutex_);
    received_.push_back(more);
  }
}

RuntimeDir::RuntimeDir() {
  const char* current = std::getenv("XDG_RUNTIME_DIR");
  hadPrevious_ = current != nullptr;
  // Copied, because the setenv below may invalidate the pointer from getenv.
  if (hadPrevious_) previous_ = current;
  // The socket path must fit a Unix socket address; a deep build folder
  // falls back to /tmp.
  std::string base = hadPrevious_ && previous_.size() < 60 ? previous_ : "/tmp";
  std::string pattern = base + "/hl-XXXXXX";
  // mkdtemp replaces the X's in `pattern` itself, which then holds the folder's name.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

RuntimeDir::~RuntimeDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  // Tells a variable that was unset from one that was set but empty.
  if (hadPrevious_)
    ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace fake
