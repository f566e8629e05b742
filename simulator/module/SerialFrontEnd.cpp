/*
 * Turns bytes from a serial line into mailbox requests and the answers into timed pieces of bytes.
 * Receive gathers bytes in pending_ and cuts out complete frames, Execute runs the request or
 * takes the stored answers again, and Frame builds each answer and applies the planned faults.
 * Repeated answers go through Frame anew, so faults are drawn afresh for them.
 */
#include "SerialFrontEnd.h"

#include <algorithm>
#include <cstring>

#include "SimMail.h"

namespace sim {

namespace {

constexpr size_t kHead = 1 + kMailHeaderBytes;
constexpr size_t kOverhead = kHead + 2;

// Covers everything but the last two bytes, so the frame must have its final size and content
// before this runs.
void PutCrc(std::vector<uint8_t>& frame) {
  const uint16_t crc = FrameCrc(frame.data(), frame.size() - 2);
  frame[frame.size() - 2] = static_cast<uint8_t>(crc >> 8);
  frame[frame.size() - 1] = static_cast<uint8_t>(crc & 0xFF);
}

}  // namespace

uint16_t FrameCrc(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i) {
    crc ^= static_cast<uint16_t>(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // A single byte 0x01 starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth
      // pushes the top bit out and leaves 0x1021.
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

SerialFrontEnd::SerialFrontEnd(SimModule& module, FaultPlan& faults, int32_t pathId)
    : module_(module), faults_(faults), pathId_(pathId) {}

void SerialFrontEnd::Reset() {
  pending_.clear();
  lastFrame_.clear();
  // With the answers forgotten, a frame identical to the last one is executed again after the line
  // reopens.
  lastAnswers_.clear();
}

std::vector<SerialChunk> SerialFrontEnd::Receive(const uint8_t* bytes, size_t count, uint64_t nowMs) {
  std::vector<SerialChunk> out;
  // Must come before lastByteMs_ is updated. After a byte at 100 ms, one at 150 still continues
  // the frame and one at 151 starts a new one.
  if (!pending_.empty() && nowMs > lastByteMs_ + kFrameGapMs) pending_.clear();
  if (count > 0) lastByteMs_ = nowMs;
  pending_.insert(pending_.end(), bytes, bytes + count);

  while (pending_.size() >= kHead) {
    // The data length is low byte first, unlike the CRC; the added 1 skips the sequence byte.
    const size_t n = pending_[1 + 6] | (pending_[1 + 7] << 8);
    if (n > QVS_MAILBOX_DATA_SIZE) {
      // No frame of ours announces that much: the line is out of step.
      pending_.clear();
      break;
    }
    if (pending_.size() < n + kOverhead) break;
    std::vector<uint8_t> frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n + kOverhead));
    // Removed before the CRC check, so a bad frame gets no answer and the loop goes on with the
    // bytes behind it.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n + kOverhead));
    const uint16_t crc = FrameCrc(frame.data(), frame.size() - 2);
    if (frame[frame.size() - 2] != (crc >> 8) || frame[frame.size() - 1] != (crc & 0xFF)) continue;
    auto chunks = Execute(frame);
    out.insert(out.end(), std::make_move_iterator(chunks.begin()), std::make_move_iterator(chunks.end()));
  }
  return out;
}

std::vector<SerialChunk> SerialFrontEnd::Execute(const std::vector<uint8_t>& frame) {
  const uint8_t sequence = frame[0];
  // Sequence byte 0 opens a conversation and is always executed; so is a
  // request the module kept silent on, since the host never heard of it.
  const bool repeat = sequence != 0 && frame == lastFrame_ && !lastAnswers_.empty();
  if (!repeat) {
    if (!lastFrame_.empty()) previousSequence_ = lastFrame_[0];
    QvsMailbox request{};
    // Leaves out the sequence byte and two CRC bytes. Receive has already limited the data length,
    // so the rest fits the mailbox.
    std::memcpy(request.bytes, frame.data() + 1, frame.size() - 3);
    lastAnswers_ = module_.Handle(request);
    lastFrame_ = frame;
  }
  std::vector<SerialChunk> out;
  for (const QvsMailbox& answer : lastAnswers_) Frame(answer, sequence, out);
  return out;
}

void SerialFrontEnd::Frame(const QvsMailbox& answer, uint8_t sequence, std::vector<SerialChunk>& out) {
  // The answer stays in lastAnswers_, so the host can still get it by repeating the request.
  if (faults_.Take(SIM_FAULT_SERIAL_DROP, pathId_)) return;

  size_t n = std::min<size_t>(Get(answer, kDataSize), QVS_MAILBOX_DATA_SIZE);
  std::vector<uint8_t> frame(n + kOverhead, 0);
  frame[0] = sequence;
  std::memcpy(frame.data() + 1, answer.bytes, kMailHeaderBytes + n);

  if (auto announced = faults_.Take(SIM_FAULT_SERIAL_OVERSIZE, pathId_)) {
    n = std::clamp<size_t>(*announced, QVS_MAILBOX_DATA_SIZE + 1, 0xFFFF);
    frame.resize(n + kOverhead, 0);
    frame[1 + 6] = static_cast<uint8_t>(n & 0xFF);
    frame[1 + 7] = static_cast<uint8_t>(n >> 8);
  }
  if (faults_.Take(SIM_FAULT_SERIAL_WRONG_SEQUENCE, pathId_)) frame[0] = static_cast<uint8_t>(sequence ^ 0x80);
  if (faults_.Take(SIM_FAULT_SERIAL_OLD_SEQUENCE, pathId_)) {
    // Overrides the wrong-sequence fault. If the previous number equals the current one, it takes
    // one less, and 0 wraps to 255.
    frame[0] = previousSequence_ != sequence ? previousSequence_ : static_cast<uint8_t>(sequence - 1);
  }
  // The faults above change the content and still get a matching CRC; those below damage the
  // finished frame.
  PutCrc(frame);
  if (faults_.Take(SIM_FAULT_SERIAL_BAD_CRC, pathId_)) frame.back() ^= 0x5A;
  if (auto lost = faults_.Take(SIM_FAULT_SERIAL_TRUNCATE, pathId_)) {
    frame.resize(frame.size() - std::min<size_t>(*lost, frame.size()));
  }

  uint32_t delayUs = 0;
  if (auto late = faults_.Take(SIM_FAULT_DELAY, pathId_)) delayUs = *late * 1000;
  if (auto gapUs = faults_.Take(SIM_FAULT_SERIAL_BYTEWISE, pathId_)) {
    // The first byte waits for the answer's delay and the others for the gap. A frame truncated to
    // nothing yields no piece here.
    for (size_t i = 0; i < frame.size(); ++i) {
      out.push_back(SerialChunk{i == 0 ? delayUs : *gapUs, {frame[i]}});
    }
    return;
  }
  out.push_back(SerialChunk{delayUs, std::move(frame)});
}

}  // namespace sim
