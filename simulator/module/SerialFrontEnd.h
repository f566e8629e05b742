#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "SimModule.h"

namespace sim {

// Bytes the module puts on the line, after a pause (microseconds, counted
// from the previous piece or, for the first, from the request).
struct SerialChunk {
  uint32_t delayUs = 0;
  std::vector<uint8_t> bytes;
};

// CRC-16/XMODEM, bit by bit: the module's own, independent of the link's.
uint16_t FrameCrc(const uint8_t* bytes, size_t count);

// The module's end of a serial line: collects a frame (sequence byte, mail
// header, data, CRC high byte first), drops it when the CRC is wrong, lets the
// module handle the mail and frames each answer with the request's sequence
// byte. A frame sent again with the same sequence byte is not executed twice:
// the answers given the first time are sent again.
class SerialFrontEnd {
 public:
  // A pause of this length inside a frame makes the module drop what it has
  // collected and wait for the start of a new frame.
  static constexpr uint64_t kFrameGapMs = 50;

  SerialFrontEnd(SimModule& module, FaultPlan& faults, int32_t pathId);

  // Bytes from the host at the time `nowMs`; what the module sends back.
  std::vector<SerialChunk> Receive(const uint8_t* bytes, size_t count, uint64_t nowMs);

  // The line was closed: forget any partial frame.
  void Reset();

 private:
  std::vector<SerialChunk> Execute(const std::vector<uint8_t>& frame);
  void Frame(const QvsMailbox& answer, uint8_t sequence, std::vector<SerialChunk>& out);

  SimModule& module_;
  FaultPlan& faults_;
  const int32_t pathId_;
  std::vector<uint8_t> pending_;
  uint64_t lastByteMs_ = 0;
  std::vector<uint8_t> lastFrame_;
  std::vector<QvsMailbox> lastAnswers_;
  uint8_t previousSequence_ = 0;
};

}  // namespace sim
