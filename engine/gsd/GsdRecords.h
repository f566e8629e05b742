// The records of the GSD file's blocks: user-parameter definitions, parameter
// texts and unit-diagnosis areas.
#pragma once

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
  std::vector<uint32_t> AllowedValues;
  uint32_t PrmTextRef = 0;
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  int32_t Default = 0;
  uint8_t DataType = kNoPrmDataType;  // index into GsdDataTypeTable, 0 to 7
  uint8_t FirstBit = 0;
  uint8_t LastBit = 0;

  // Bytes a value of this definition occupies: 1, 2 or 4; 0 without a data type.
  uint32_t DataSize() const;
};

// One PrmText block: values with one text each.
struct PrmText {
  uint32_t ReferenceNumber = 0;
  std::vector<uint16_t> Values;
  std::vector<std::string> Texts;
};

// One UNIT_DIAG_AREA block: texts indexed by the value of its bits.
struct UnitDiagArea {
  std::vector<std::string> Texts;
  int32_t FirstBit = 0;
  int32_t LastBit = 0;
};

}  // namespace pb
