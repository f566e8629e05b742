/*
 * Finds, opens and runs the Unix socket connection to a hosting program. HostSocketPath checks the
 * runtime folder and builds the path, Connect opens it and checks the peer's user, and
 * StartReading then collects frames on its own thread while Send writes from the caller's. Both
 * need a successful Connect first. Close joins the reader before it gives up the descriptor.
 */
#include "online/HostSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace pb::online {

namespace {

// Neither connecting to a host whose queue is full nor writing to one that
// stopped reading may hold the engine for long.
constexpr time_t kHostSendTimeoutSeconds = 1;

// Reads errno, so it must run before another call can change it; the failure branches below
// therefore build the text before they close the descriptor.
std::string ErrorText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Shifting an unsigned copy makes the byte order independent of the machine and covers negative
// values: 300 becomes 2C 01 00 00, and -1 becomes four FF bytes.
void PutLe32(uint8_t* at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetLe32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{at[i]} << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

std::array<uint8_t, kHostFrameSize> EncodeHostFrame(HostFrame frame) {
  std::array<uint8_t, kHostFrameSize> bytes{};
  PutLe32(bytes.data(), frame.wParam);
  PutLe32(bytes.data() + 4, frame.lParam);
  return bytes;
}

HostFrame DecodeHostFrame(const std::array<uint8_t, kHostFrameSize>& bytes) {
  return {GetLe32(bytes.data()), GetLe32(bytes.data() + 4)};
}

std::string HostSocketPath(const char* runtimeDir, int32_t hostWindow, std::string& why) {
  if (runtimeDir == nullptr || runtimeDir[0] == '\0') {
    why = "XDG_RUNTIME_DIR is not set";
    return {};
  }
  if (runtimeDir[0] != '/') {
    why = "XDG_RUNTIME_DIR is not an absolute path";
    return {};
  }
  struct stat info {};
  if (::stat(runtimeDir, &info) != 0) {
    why = ErrorText("XDG_RUNTIME_DIR");
    return {};
  }
  // The mask includes the set-id and sticky bits, so 01700 is refused as well as 0750. stat()
  // follows symbolic links, so a link is judged by the folder it leads to.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 07777) != 0700) {
    why = "XDG_RUNTIME_DIR must be a folder of this user with mode 0700";
    return {};
  }
  std::string path = std::string(runtimeDir) + "/" + kHostMessageName + "-" + std::to_string(hostWindow) + ".sock";
  // Uses >= because the terminating zero must fit into sun_path too.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    why = "the hosting program's socket path is too long";
    return {};
  }
  return path;
}

HostConnection::~HostConnection() {
  Close();
}

bool HostConnection::Connect(const std::string& socketPath, uid_t hostUid, std::string& why) {
  // Drops an earlier connection first; otherwise its descriptor and reader would be left behind
  // when fd_ is overwritten.
  Close();
  sockaddr_un address{};
  if (socketPath.size() >= sizeof address.sun_path) {
    why = "the hosting program's socket path is too long";
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = ErrorText("socket");
    return false;
  }
  const timeval timeout{kHostSendTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    why = ErrorText("cannot connect to the hosting program");
    ::close(fd);
    return false;
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies these credentials, so they do not depend on anything the peer sends.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
    why = ErrorText("cannot identify the hosting program");
    ::close(fd);
    return false;
  }
  if (peer.uid != hostUid) {
    why = "the hosting program's socket belongs to another user";
    ::close(fd);
    return false;
  }
  // Stored only after the peer check, so a failed Connect leaves the object unconnected.
  fd_ = fd;
  return true;
}

void HostConnection::StartReading(MessageHandler onMessage, HangUpHandler onHangUp) {
  if (fd_ < 0 || reader_.joinable()) return;
  const int fd = fd_;
  // An earlier Close() leaves this flag set. It must be cleared before the thread starts, or a
  // real hang-up would go unreported.
  closing_ = false;
  reader_ = std::thread([this, fd, onMessage = std::move(onMessage), onHangUp = std::move(onHangUp)] {
    std::array<uint8_t, kHostFrameSize> frame{};
    size_t filled = 0;
    for (;;) {
      // A stream may split a frame, so just the missing bytes are requested: after 3 bytes the
      // next call asks for 5 and cannot run into the following frame. A partial frame at the end
      // of the stream is dropped.
      const ssize_t n = ::recv(fd, frame.data() + filled, frame.size() - filled, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // The host hung up, or Close() shut the socket down.
        if (!closing_ && onHangUp) onHangUp();
        return;
      }
      filled += static_cast<size_t>(n);
      if (filled == frame.size()) {
        // Runs on the reader thread, so the handler must not call Close(), which joins this
        // thread.
        onMessage(DecodeHostFrame(frame));
        filled = 0;
      }
    }
  });
}

bool HostConnection::Send(HostFrame frame) {
  if (fd_ < 0) return false;
  const auto bytes = EncodeHostFrame(frame);
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // could end the process. A send that times out also returns false.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void HostConnection::Close() {
  if (fd_ < 0) return;
  // Shutting the socket down ends the reader's blocking receive.
  closing_ = true;
  ::shutdown(fd_, SHUT_RDWR);
  // Joined before the descriptor is closed, so its number cannot be reused while the reader may
  // still receive on it.
  if (reader_.joinable()) reader_.join();
  ::close(fd_);
  // Makes a second Close(), such as the destructor's, do nothing.
  fd_ = -1;
}

}  // namespace pb::online
