// The chosen value of one structured user parameter of a module.
#pragma once

#include <cstdint>

namespace pb {

struct ExtUserPrmDataValue {
  int32_t m_ExtUserPrmDataOffset = 0;  // byte offset in m_FinalUserPrmData
  int32_t m_ExtUserPrmDataRef = 0;     // reference number of its definition in the slave's GSD entry
  int32_t Value = 0;

  bool operator==(const ExtUserPrmDataValue&) const = default;
};

}  // namespace pb
