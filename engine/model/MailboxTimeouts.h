// The mailbox time-outs that every mail of the engine uses, chosen by the baud rate of
// the current master. The bus-time calculation and the path selection set them; the
// communication code (also on its worker threads) reads them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace pb {

// Milliseconds by baud-rate code; the send and receive tables hold the same values.
inline constexpr std::array<uint16_t, 12> MailboxTimeouts = {65535, 65535, 65535, 40000, 20000, 20000,
                                                             20000, 20000, 20000, 20000, 65535, 65535};

// The time-out for a baud-rate code; codes outside the table take the slowest value.
constexpr uint16_t MailboxTimeoutForBaud(uint32_t baudCode) {
  return baudCode < MailboxTimeouts.size() ? MailboxTimeouts[baudCode] : uint16_t{65535};
}

struct MailboxTimeoutState {
  std::atomic<uint16_t> SendTimeout{20000};
  std::atomic<uint16_t> ReceiveTimeout{20000};

  void SetForBaud(uint32_t baudCode) {
    SendTimeout = MailboxTimeoutForBaud(baudCode);
    ReceiveTimeout = MailboxTimeoutForBaud(baudCode);
  }
};

}  // namespace pb
