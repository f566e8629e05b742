// The serial-frame fuzz target's walk: the link library's serial receiver
// taking whatever bytes a line from outside brings, kept apart from the
// fuzzer's entry so that a test can run the seed inputs through it.
//
// An input is a head and then chunks of the line:
//   head:  2 bytes the request's data size (little-endian, may claim more than
//          a mail holds), 1 byte the sequence counter's start, 1 byte the time
//          the caller gives each exchange in 10 ms steps;
//   chunk: 1 control byte, 2 bytes the length n (little-endian, at most 511),
//          n bytes.
// Control bit 0 "sealed": the chunk's first byte becomes the sequence byte of
// the frame on the line and a correct CRC follows the bytes, so the answer
// passes the checks when its length fits; bit 1: the chunk ends the line's
// answer to the frame just sent (the next chunks answer the next sending);
// bit 2: the line fails on the read after this chunk; bits 3 to 7: the chunk
// arrives that many times 20 ms after the frame (past the answer window from
// 25 on). Up to four exchanges run one after the other on the same line while
// input remains.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

struct SerialReach {
  int exchanges = 0;
  // Exchanges that queued an answer.
  int answers = 0;
  // Frames the link put on the line, retries included.
  int framesSent = 0;
  // Exchanges that ended with a line failure or a time-out.
  int failures = 0;
  int timeouts = 0;
};

SerialReach RunSerialInput(const uint8_t* data, size_t size);

}  // namespace fuzz
