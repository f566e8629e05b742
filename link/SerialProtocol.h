#pragma once

#include <cstddef>
#include <cstdint>

#include "Clock.h"
#include "MailQueue.h"
#include "qvmlink.h"

namespace qvm {

// A serial frame: sequence byte, the 32-byte mail header, n data bytes and the
// CRC-16 high byte first. n is at most 256, so a frame has at most 291 bytes.
constexpr size_t kMailHeaderSize = 32;
constexpr size_t kFrameHeadSize = 1 + kMailHeaderSize;
constexpr size_t kFrameOverhead = kFrameHeadSize + 2;
constexpr size_t kMaxFrameSize = QVS_MAILBOX_DATA_SIZE + kFrameOverhead;
constexpr size_t kMailDataSizeOffset = 6;

// Timing of one exchange.
constexpr uint32_t kAnswerWindowMs = 500;
constexpr uint32_t kPollMs = 5;
constexpr uint32_t kRetryPauseMs = 100;
constexpr uint16_t kFlushChunk = 100;
constexpr uint32_t kFlushWaitMs = 100;

inline uint16_t MailWord(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The serial line of one path as the router offers it.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual uint32_t GetInAmount(uint16_t* count) = 0;
  virtual uint32_t Read(uint8_t* buffer, uint16_t* count, uint32_t waitMs) = 0;
  virtual uint32_t Write(const uint8_t* bytes, uint16_t* count) = 0;
};

// Builds the frame of `mail` with the given sequence byte into `frame` (room
// for kMaxFrameSize bytes) and returns its length. A data size above 256 is
// sent as 256.
size_t BuildSerialFrame(const QvsMailbox& mail, uint8_t sequence, uint8_t* frame);

// Takes the counter's value for the next frame and advances it: 0 only for the
// first frame of a path, then 1..255 and round again from 1.
uint8_t TakeSequence(uint8_t& counter);

// Discards whatever waits on the line.
void FlushSerialInput(SerialPort& port);

// One request and its answer over the serial line: sends the frame, collects
// the answer within a 500 ms window, checks CRC and sequence byte and queues
// the answer. Sends the same frame again until a valid answer arrives or
// `timeoutMs` has passed since the call began.
// 0 answer queued; 0x1001 no valid answer in time; a router status when the
// line fails.
uint32_t SendSerialMail(SerialPort& port, Clock& clock, uint8_t& sequenceCounter, QvsMailbox& mail, uint16_t timeoutMs,
                        MailQueue& queue);

}  // namespace qvm
