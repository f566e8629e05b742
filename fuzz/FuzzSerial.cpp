/*
 * Runs the serial mail exchange against a line whose answers are written by the fuzz input. The
 * head of the input sets the request's data size, the sequence and the timeout; the rest is
 * consumed by the line, chunk by chunk, each time a frame is written. Line and sender share one
 * virtual clock, so late bytes and timeouts cost no real time. Up to four exchanges share the
 * line, the sequence and the answer queue, and broken promises of the link abort the process.
 */
#include "FuzzSerial.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "Clock.h"
#include "Crc16.h"
#include "MailQueue.h"
#include "SerialProtocol.h"

namespace fuzz {

namespace {

constexpr uint32_t kLineFailure = 0x0BAD;

// The input, read from the front; nothing more once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
  // Low byte first: 0x34 0x12 reads as 0x1234. The low byte is read in its own statement because
  // the operands of | have no fixed order.
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  std::vector<uint8_t> Take(size_t n) {
    // Clipped to what is left: asking for 10 bytes with 3 remaining gives 3.
    n = std::min(n, size_ - std::min(at_, size_));
    std::vector<uint8_t> bytes(data_ + at_, data_ + at_ + n);
    at_ += n;
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class VirtualClock final : public qvm::Clock {
 public:
  uint64_t NowMs() override { return now; }
  // Time moves only here, so a wait ends only if the waiting code sleeps through this clock.
  void SleepMs(uint32_t ms) override { now += ms; }
  uint64_t now = 1'000'000;
};

// A line whose far end answers each frame with the input's next chunks.
class FuzzLine final : public qvm::SerialPort {
 public:
  FuzzLine(Input& input, VirtualClock& clock) : input_(input), clock_(clock) {}

  uint32_t GetInAmount(uint16_t* count) override {
    if (failNext_) return Fail();
    *count = static_cast<uint16_t>(std::min<size_t>(Due(), 0xFFFF));
    return 0;
  }
  // Never waits: it hands over what is due, possibly nothing, and ignores the last argument.
  uint32_t Read(uint8_t* buffer, uint16_t* count, uint32_t) override {
    if (failNext_) return Fail();
    const size_t take = std::min<size_t>(*count, Due());
    for (size_t i = 0; i < take; ++i) {
      buffer[i] = line_.front().byte;
      // This read still succeeds with its bytes; the failure is reported by the next GetInAmount
      // or Read.
      if (line_.front().failAfter) failNext_ = true;
      line_.pop_front();
    }
    *count = static_cast<uint16_t>(take);
    return 0;
  }
  uint32_t Write(const uint8_t* bytes, uint16_t* count) override {
    ++framesSent;
    const uint8_t sequence = *count > 0 ? bytes[0] : 0;
    for (bool ended = false; !ended && !input_.Empty();) {
      const uint8_t control = input_.Byte();
      // The length keeps its low 9 bits, so a chunk takes at most 511 bytes from the input.
      std::vector<uint8_t> chunk = input_.Take(input_.Word() & 0x1FF);
      if ((control & 0x01) != 0) Seal(chunk, sequence);
      // The upper five bits delay the chunk in steps of 20 ms. Control 0x1B is sealed, ends the
      // answer and arrives 3 * 20 = 60 ms from now.
      const uint64_t due = clock_.now + uint64_t{20} * (control >> 3);
      for (size_t i = 0; i < chunk.size(); ++i) {
        line_.push_back(Timed{due, chunk[i], (control & 0x04) != 0 && i + 1 == chunk.size()});
      }
      ended = (control & 0x02) != 0;
    }
    return 0;
  }

  int framesSent = 0;

 private:
  struct Timed {
    uint64_t dueMs;
    uint8_t byte;
    bool failAfter;
  };
  // Gives the chunk the frame's sequence and a matching checksum, high byte first, which random
  // bytes would rarely hit. An empty chunk grows to three bytes.
  static void Seal(std::vector<uint8_t>& chunk, uint8_t sequence) {
    if (chunk.empty()) chunk.push_back(0);
    chunk[0] = sequence;
    const uint16_t crc = qvm::Crc16Xmodem(chunk.data(), chunk.size());
    chunk.push_back(static_cast<uint8_t>(crc >> 8));
    chunk.push_back(static_cast<uint8_t>(crc & 0xFF));
  }
  uint32_t Fail() {
    // Cleared at once, so one mark causes one failure and the line works again afterwards.
    failNext_ = false;
    return kLineFailure;
  }
  // Bytes that have arrived by now, in order: a late byte holds back the ones
  // behind it.
  size_t Due() const {
    size_t n = 0;
    for (const Timed& t : line_) {
      if (t.dueMs > clock_.now) break;
      ++n;
    }
    return n;
  }

  Input& input_;
  VirtualClock& clock_;
  std::deque<Timed> line_;
  bool failNext_ = false;
};

}  // namespace

SerialReach RunSerialInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  QvsMailbox request{};
  const uint16_t dataSize = input.Word();
  uint8_t sequence = input.Byte();
  // One input byte in tens of milliseconds, so from 0 to 2550.
  const uint16_t timeoutMs = static_cast<uint16_t>(input.Byte() * 10);
  // A read of the module's control area, claiming the input's data size.
  const uint8_t header[] = {
      0x03, 0x40, 0x0B, 0x00, 0x00, 0x00, static_cast<uint8_t>(dataSize & 0xFF), static_cast<uint8_t>(dataSize >> 8)};
  std::memcpy(request.bytes, header, sizeof header);
  for (size_t i = qvm::kMailHeaderSize; i < sizeof request.bytes; ++i) request.bytes[i] = static_cast<uint8_t>(i);

  VirtualClock clock;
  FuzzLine line(input, clock);
  qvm::MailQueue answers;
  SerialReach reach;
  // The first exchange runs even when the input is used up, and then meets a silent line.
  for (int exchange = 0; exchange < 4 && (exchange == 0 || !input.Empty()); ++exchange) {
    // A fresh copy each time, since the check below reads the mail back after the exchange.
    QvsMailbox mail = request;
    const uint32_t status = qvm::SendSerialMail(line, clock, sequence, mail, timeoutMs, answers);
    ++reach.exchanges;
    if (status == 0) ++reach.answers;
    if (status == QVS_STATUS_TIMEOUT) ++reach.timeouts;
    if (status != 0 && status != QVS_STATUS_TIMEOUT) ++reach.failures;
    // The link never tells the caller more than a mail holds.
    if (qvm::MailWord(mail.bytes, qvm::kMailDataSizeOffset) > QVS_MAILBOX_DATA_SIZE) std::abort();
  }
  QvsMailbox answer{};
  // Each success allows one queued answer at most: after two successes, a third one popped aborts.
  for (int queued = 0; answers.Pop(answer); ++queued) {
    if (queued >= reach.answers) std::abort();  // an answer nobody asked for
  }
  reach.framesSent = line.framesSent;
  return reach;
}

}  // namespace fuzz
