/*
 * Keeps a tag's derived bit positions in step with StartPos and EndPos. Copying and both setters
 * end in ComputeBitPositions, so a copy gets fresh values even if its source's were stale. The
 * keep masks have zeros where the tag's bits lie.
 */
#include "gsd/TagRecord.h"

#include <algorithm>

namespace pb {

TagRecord::TagRecord(const TagRecord& other)
    : Name(other.Name), Type(other.Type), StartPos(other.StartPos), EndPos(other.EndPos), Format(other.Format) {
  ComputeBitPositions();
}

TagRecord& TagRecord::operator=(const TagRecord& other) {
  if (this != &other) {
    Name = other.Name;
    Type = other.Type;
    StartPos = other.StartPos;
    EndPos = other.EndPos;
    Format = other.Format;
    ComputeBitPositions();
  }
  return *this;
}

void TagRecord::SetStartPos(int32_t pos) {
  StartPos = pos;
  ComputeBitPositions();
}

void TagRecord::SetEndPos(int32_t pos) {
  EndPos = pos;
  ComputeBitPositions();
}

void TagRecord::ComputeBitPositions() {
  // Positions 13 to 22 give bits 11 to 18: StartBit 3, BitLength 8, bytes 1 and 2, masks 0x07 and
  // 0xF8.
  const int32_t s = (StartPos / 10) * 8 + StartPos % 10;
  const int32_t e = (EndPos / 10) * 8 + EndPos % 10;
  StartBit = s % 8;
  BitLength = e - s + 1;
  FirstByte = s / 8;
  LastByte = e / 8;

  uint32_t firstMask = 0xFF;
  for (int32_t bit = StartBit; bit < std::min(StartBit + BitLength, 8); ++bit) firstMask &= ~(1u << bit);
  FirstByteKeepMask = static_cast<uint8_t>(firstMask);

  uint32_t lastMask = 0xFF;
  // A tag within one byte is covered by the first mask alone, so this one stays 0xFF.
  if (FirstByte != LastByte) {
    const int32_t top = e % 8;
    for (int32_t bit = top; bit >= std::max(0, top - BitLength + 1); --bit) lastMask &= ~(1u << bit);
  }
  LastByteKeepMask = static_cast<uint8_t>(lastMask);

  // Counts the tag's bits that lie before LastByte, 5 for 13 to 22.
  LastByteShift = LastByte > FirstByte ? (LastByte - FirstByte) * 8 - StartBit : 8 - StartBit;
}

}  // namespace pb
