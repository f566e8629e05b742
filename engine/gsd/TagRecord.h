// A named, typed range of bits on a module's input or output bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pb {

struct TagRecord {
  std::string Name = "no valid Tag!";
  uint32_t Type = 0;     // index into TagTypeTable
  int32_t StartPos = 0;  // byte number * 10 + bit number
  int32_t EndPos = 0;    // same coding, last bit of the tag
  uint8_t Format = 0;    // 0 Intel, 1 Motorola, 2 and 3 the mixed word orders

  // Derived from StartPos and EndPos by ComputeBitPositions.
  int32_t StartBit = 0;
  int32_t BitLength = 1;
  int32_t FirstByte = 0;
  int32_t LastByte = 0;
  uint8_t FirstByteKeepMask = 0xFE;
  uint8_t LastByteKeepMask = 0xFF;
  int32_t LastByteShift = 8;

  TagRecord() = default;
  TagRecord(const TagRecord& other);
  TagRecord& operator=(const TagRecord& other);
  TagRecord(TagRecord&&) = default;
  TagRecord& operator=(TagRecord&&) = default;

  void SetStartPos(int32_t pos);
  void SetEndPos(int32_t pos);
  // Recomputes the derived bit positions; call after changing StartPos or EndPos directly.
  void ComputeBitPositions();
};

struct TagType {
  std::string_view name;
  uint32_t bits;
};

inline constexpr std::array<TagType, 16> TagTypeTable = {{{"EMPTY", 0},
                                                          {"BOOL", 1},
                                                          {"BYTE", 8},
                                                          {"DATE", 32},
                                                          {"DINT", 32},
                                                          {"DT", 64},
                                                          {"DWORD", 32},
                                                          {"EBOOL", 8},
                                                          {"INT", 16},
                                                          {"REAL", 32},
                                                          {"STRING", 8},
                                                          {"TIME", 16},
                                                          {"TOD", 32},
                                                          {"UDINT", 32},
                                                          {"UINT", 16},
                                                          {"WORD", 16}}};

// A type's name; EMPTY for a number past the table, as a save writes it.
inline std::string_view TagTypeName(uint32_t type) {
  return type < TagTypeTable.size() ? TagTypeTable[type].name : TagTypeTable[0].name;
}

}  // namespace pb
