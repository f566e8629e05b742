// The records of the GSD file's blocks: user-parameter definitions, parameter
// texts and unit-diagnosis areas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pb {

// Value kinds of a user-parameter definition.
enum : uint8_t { kPrmValueRange = 1, kPrmValueList = 2, kPrmValueTexts = 3 };

// A definition without a data-type line has no data type: references to it
// contribute no bytes.
inline constexpr uint8_t kNoPrmDataType = 0xFF;

// One ExtUserPrmData block of a GSD file.
struct ExtUserPrmData {
  uint32_t ReferenceNumber = 0;
  std::string Name = "ExtUserPrmData";
  uint8_t ValueKind = 0;
  // Allowed values as 32-bit patterns (a signed type's negative values included).
  std::vector<uint32_t> AllowedValues;
  uint32_t PrmTextRef = 0;
  // Wide enough for both signed and unsigned 32-bit parameters: an unsigned
  // type's bounds lie in 0..4294967295, a signed type's in the int32_t range.
  int64_t Minimum = 0;
  int64_t Maximum = 0;
  int64_t Default = 0;
  uint8_t DataType = kNoPrmDataType;  // index into GsdDataTypeTable, 0 to 7
  uint8_t FirstBit = 0;
  uint8_t LastBit = 0;

  // Bytes a value of this definition occupies: 1, 2 or 4; 0 without a data type.
  uint32_t DataSize() const;
  // True for the SIGNED types; values of the others are read as unsigned.
  bool SignedType() const;
  // The default as a parameter value holds it (a 32-bit pattern).
  int32_t DefaultValue() const { return static_cast<int32_t>(static_cast<uint32_t>(Default)); }
};

// The values of a PrmText block: 32-bit patterns, as the allowed values of a
// list. They compare by value with a list of any integer type.
struct PrmTextValues : std::vector<uint32_t> {
  using std::vector<uint32_t>::vector;

  template <class T>
  friend bool operator==(const PrmTextValues& values, const std::vector<T>& other) {
    return std::equal(values.begin(), values.end(), other.begin(), other.end(),
                      [](uint32_t a, const T& b) { return static_cast<int64_t>(a) == static_cast<int64_t>(b); });
  }
};

// One PrmText block: values with one text each.
struct PrmText {
  uint32_t ReferenceNumber = 0;
  PrmTextValues Values;
  std::vector<std::string> Texts;
};

// One UNIT_DIAG_AREA block: texts indexed by the value of its bits.
struct UnitDiagArea {
  std::vector<std::string> Texts;
  int32_t FirstBit = 0;
  int32_t LastBit = 0;
};

}  // namespace pb
