// The value of a tag as text, read from and written into a module's process bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct TagRecord;

// Tag types by their index in TagTypeTable.
enum TagTypeIndex : uint32_t {
  kTagEmpty = 0,
  kTagBool = 1,
  kTagByte = 2,
  kTagDate = 3,
  kTagDint = 4,
  kTagDt = 5,
  kTagDword = 6,
  kTagEbool = 7,
  kTagInt = 8,
  kTagReal = 9,
  kTagString = 10,
  kTagTime = 11,
  kTagTod = 12,
  kTagUdint = 13,
  kTagUint = 14,
  kTagWord = 15,
};

// The tag's value in the module's bytes of its direction, as the monitor shows it
// (without the trailing blank of each item). 0; -17 when the tag reaches past the bytes.
int32_t FormatTagValue(const TagRecord& tag, const std::vector<uint8_t>& moduleBytes, std::string& text);

// Puts the value the text gives into the tag's bits of the module's bytes; the other
// bits stay. 0; -17 when the tag reaches past the bytes; -1 when the text is no
// value of the tag's type (an integer outside the type's range or not a whole
// number, a BOOL other than true, false, 1 or 0, a REAL that is no plain number
// a REAL holds, a DATE, TOD or DT other than its digits in the form it is shown
// in, or one in a tag of fewer bits than the type). Nothing is written on failure; `why` (when given) gets the
// reason, naming the value as given and what the type takes.
int32_t WriteTagValue(const TagRecord& tag, std::string_view text, std::vector<uint8_t>& moduleBytes,
                      std::string* why = nullptr);

}  // namespace pb
