// The connection to a hosting program. The host listens on a Unix domain
// socket "KLYTrellanMsg-<HostWindow>.sock" in the user's runtime folder; the
// engine connects there for each hand-over, writes its request and takes the
// host's messages from the same connection. Every message is a frame of two
// little-endian 32-bit values: wParam, then lParam.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace pb::online {

inline constexpr size_t kHostFrameSize = 8;
inline constexpr const char* kHostMessageName = "KLYTrellanMsg";

struct HostFrame {
  int32_t wParam = 0;
  int32_t lParam = 0;
};

std::array<uint8_t, kHostFrameSize> EncodeHostFrame(HostFrame frame);
HostFrame DecodeHostFrame(const std::array<uint8_t, kHostFrameSize>& bytes);

// The socket of the host named by `hostWindow` in the runtime folder
// `runtimeDir`, or an empty text with `why` when the folder cannot be trusted:
// it must be a directory of our own user that no one else may enter (0700).
std::string HostSocketPath(const char* runtimeDir, int32_t hostWindow, std::string& why);

// One connected host. Messages of the host go to `onMessage` on a reader
// thread of the connection until the host hangs up or the connection ends;
// a host that hangs up (the end of the stream, or a broken connection) is
// reported to `onHangUp` at once.
class HostConnection {
 public:
  using MessageHandler = std::function<void(HostFrame)>;
  using HangUpHandler = std::function<void()>;

  HostConnection() = default;
  ~HostConnection();
  HostConnection(const HostConnection&) = delete;
  HostConnection& operator=(const HostConnection&) = delete;

  // Connects to `socketPath` and accepts the peer only when it runs as
  // `hostUid`: anyone else could have put a socket there if the folder were
  // not ours. False with `why` when there is no host to talk to.
  bool Connect(const std::string& socketPath, uid_t hostUid, std::string& why);

  // Starts reading the host's messages. `onHangUp` is not called for the
  // end that Close() makes.
  void StartReading(MessageHandler onMessage, HangUpHandler onHangUp = {});

  // Writes one frame. False when the host is gone.
  bool Send(HostFrame frame);

  // Stops reading and closes the connection; no message is delivered after it.
  void Close();

 private:
  int fd_ = -1;
  std::atomic<bool> closing_{false};
  std::thread reader_;
};

}  // namespace pb::online
