/*
 * Exchanges one mail for one answer over a polled serial line. A state machine builds the frame
 * once, then flushes, sends, collects the head and the rest, and checks the result. A failed check
 * or an expired window leads back to sending, while a line error seen when writing or collecting
 * ends the call. The caller owns the sequence counter and the queue, which outlast a single
 * exchange.
 */
#include "SerialProtocol.h"

#include <algorithm>
#include <cstring>

#include "Crc16.h"

namespace qvm {

size_t BuildSerialFrame(const QvsMailbox& mail, uint8_t sequence, uint8_t* frame) {
  const size_t n = std::min<size_t>(MailWord(mail.bytes, kMailDataSizeOffset), QVS_MAILBOX_DATA_SIZE);
  frame[0] = sequence;
  std::memcpy(frame + 1, mail.bytes, kMailHeaderSize + n);
  // The frame tells the truth about what it carries, even when the caller's
  // header announced more.
  frame[1 + kMailDataSizeOffset] = static_cast<uint8_t>(n & 0xFF);
  frame[1 + kMailDataSizeOffset + 1] = static_cast<uint8_t>(n >> 8);
  // The checksum covers the sequence byte, header and data, so the size must be corrected first.
  // With n = 4 it spans 37 bytes, lands at 37 and 38, and the frame is 39 long.
  const uint16_t crc = Crc16Xmodem(frame, kFrameHeadSize + n);
  frame[kFrameHeadSize + n] = static_cast<uint8_t>(crc >> 8);
  frame[kFrameHeadSize + n + 1] = static_cast<uint8_t>(crc & 0xFF);
  return n + kFrameOverhead;
}

uint8_t TakeSequence(uint8_t& counter) {
  const uint8_t taken = counter;
  counter = static_cast<uint8_t>(counter == 255 ? 1 : counter + 1);
  return taken;
}

void FlushSerialInput(SerialPort& port) {
  uint8_t scratch[kFlushChunk];
  uint16_t waiting = 0;
  port.GetInAmount(&waiting);
  // With 250 bytes waiting, two full chunks are read here and the last 50 below.
  while (waiting > kFlushChunk) {
    uint16_t count = kFlushChunk;
    port.Read(scratch, &count, kFlushWaitMs);
    // A line that gives nothing back must not keep us here.
    if (count == 0 || count > waiting) break;
    // The check above keeps count at or below waiting, so this subtraction cannot wrap.
    waiting = static_cast<uint16_t>(waiting - count);
  }
  if (waiting > 0 && waiting <= kFlushChunk) {
    uint16_t count = waiting;
    port.Read(scratch, &count, kFlushWaitMs);
  }
}

namespace {

enum class State { Build, Send, Window, Head, Rest, Check, Retry };

// Reads what waits on the line, up to `wanted` bytes in all, behind the bytes
// already in `answer`.
uint32_t ReadAvailable(SerialPort& port, uint8_t* answer, size_t& received, size_t wanted) {
  uint16_t waiting = 0;
  uint32_t status = port.GetInAmount(&waiting);
  if (status != 0) return status;
  const size_t room = wanted - received;
  uint16_t count = static_cast<uint16_t>(std::min<size_t>(waiting, room));
  if (count == 0) return 0;
  // No more is requested than already waits, hence the zero wait time; pacing is left to the
  // caller's polling.
  status = port.Read(answer + received, &count, 0);
  if (status != 0) return status;
  received += std::min<size_t>(count, room);
  return 0;
}

}  // namespace

uint32_t SendSerialMail(SerialPort& port, Clock& clock, uint8_t& sequenceCounter, QvsMailbox& mail, uint16_t timeoutMs,
                        MailQueue& queue) {
  const uint64_t callStart = clock.NowMs();
  uint64_t windowStart = callStart;
  uint8_t frame[kMaxFrameSize];
  size_t frameLength = 0;
  uint8_t answer[kMaxFrameSize];
  size_t received = 0;
  size_t expected = 0;
  State state = State::Build;

  for (;;) {
    switch (state) {
      case State::Build:
        // The caller's mail is told what goes out, as the frame is.
        if (MailWord(mail.bytes, kMailDataSizeOffset) > QVS_MAILBOX_DATA_SIZE) {
          mail.bytes[kMailDataSizeOffset] = static_cast<uint8_t>(QVS_MAILBOX_DATA_SIZE & 0xFF);
          mail.bytes[kMailDataSizeOffset + 1] = static_cast<uint8_t>(QVS_MAILBOX_DATA_SIZE >> 8);
        }
        frameLength = BuildSerialFrame(mail, TakeSequence(sequenceCounter), frame);
        state = State::Send;
        break;

      case State::Send: {
        // Leftovers of an earlier attempt go first, or they would be taken for the head of the new
        // answer.
        FlushSerialInput(port);
        received = 0;
        uint16_t count = static_cast<uint16_t>(frameLength);
        const uint32_t status = port.Write(frame, &count);
        if (status != 0) return status;
        state = State::Window;
        break;
      }

      case State::Window:
        // Head and rest share this one window; reaching the rest does not restart it.
        windowStart = clock.NowMs();
        state = State::Head;
        break;

      case State::Head: {
        const uint32_t status = ReadAvailable(port, answer, received, kFrameHeadSize);
        if (status != 0) {
          clock.SleepMs(kRetryPauseMs);
          return status;
        }
        if (received == kFrameHeadSize) {
          // The head announces the data size, which fixes the full length: 4 data bytes make 39.
          // The cap keeps reads inside the answer buffer whatever size is announced.
          expected = std::min<size_t>(MailWord(answer + 1, kMailDataSizeOffset) + kFrameOverhead, kMaxFrameSize);
          state = State::Rest;
          break;
        }
        if (clock.NowMs() - windowStart >= kAnswerWindowMs) state = State::Retry;
        clock.SleepMs(kPollMs);
        break;
      }

      case State::Rest: {
        const uint32_t status = ReadAvailable(port, answer, received, expected);
        if (status != 0) {
          clock.SleepMs(kRetryPauseMs);
          return status;
        }
        if (received == expected) {
          state = State::Check;
          break;
        }
        if (clock.NowMs() - windowStart >= kAnswerWindowMs) state = State::Retry;
        clock.SleepMs(kPollMs);
        break;
      }

      case State::Check: {
        const uint16_t crc = Crc16Xmodem(answer, expected - 2);
        const bool crcGood = answer[expected - 2] == (crc >> 8) && answer[expected - 1] == (crc & 0xFF);
        // The echoed sequence byte ties an answer to this request; an intact frame bearing another
        // number is dropped and the request repeated.
        if (!crcGood || answer[0] != frame[0]) {
          clock.SleepMs(kRetryPauseMs);
          state = State::Retry;
          break;
        }
        QvsMailbox reply{};
        // Leaves out the sequence byte in front and the two checksum bytes behind.
        std::memcpy(reply.bytes, answer + 1, expected - 3);
        queue.Push(reply);
        return 0;
      }

      case State::Retry:
        // The limit is tested only between attempts, so one under way runs to its end. If nothing
        // arrives with a limit of 600, the first window closes near 500 and a second attempt still
        // follows. Going back to Send rather than Build keeps the frame and its sequence number.
        if (clock.NowMs() - callStart >= timeoutMs) return QVS_STATUS_TIMEOUT;
        state = State::Send;
        break;

      default:
        return QVS_STATUS_FAILURE;
    }
  }
}

}  // namespace qvm
