// Building a module's final user parameter bytes from its constant bytes and
// its structured values, and reading the values back from the bytes. Offsets
// and bit numbers come from GSD files: writes stay inside the parameter limit
// and reads inside the bytes that exist.
#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/ModuleRecord.h"

namespace pb {

namespace {

// Bits first..last of one byte (bits above 7 do not exist in a byte).
uint8_t BitMask(uint32_t first, uint32_t last) {
  uint32_t mask = 0;
  for (uint32_t b = first; b <= last && b < 8; ++b) mask |= 1u << b;
  return static_cast<uint8_t>(mask);
}

uint32_t ShiftLeft(uint32_t v, uint32_t bits) {
  return bits >= 32 ? 0 : v << bits;
}

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // The byte at `pos`, grown with zeros; nullptr past the parameter limit.
  uint8_t* At(int64_t pos) {
    if (pos < 0 || pos >= kMaxUserPrmBytes) return nullptr;
    const auto p = static_cast<size_t>(pos);
    if (p >= bytes_.size()) bytes_.resize(p + 1, 0);
    return &bytes_[p];
  }
  void Put(int64_t pos, uint8_t value) {
    if (uint8_t* b = At(pos)) *b = value;
  }

 private:
  std::vector<uint8_t>& bytes_;
};

// Writes the structured values into the final bytes; `definitionOf(i)` is the
// definition of the i-th value (nullptr for none).
template <class DefinitionOf>
void WriteFinalUserPrmData(ModuleRecord& module, DefinitionOf&& definitionOf, bool rebuild) {
  std::vector<uint8_t>& bytes = module.m_FinalUserPrmData;
  if (rebuild) {
    bytes.clear();
    if (!module.m_ExtUserPrmData.empty()) bytes = module.m_ExtUserPrmData;
    if (!module.m_ExtUserPrmDataConst.empty()) bytes = module.m_ExtUserPrmDataConst;
  }
  ByteWriter out(bytes);
  for (size_t i = 0; i < module.ExtUserPrmDataObjectRef.size(); ++i) {
    const ExtUserPrmDataValue& value = module.ExtUserPrmDataObjectRef[i];
    const ExtUserPrmData* def = definitionOf(i);
    if (def == nullptr) continue;
    const int64_t o = value.m_ExtUserPrmDataOffset;
    const auto v = static_cast<uint32_t>(value.Value);
    switch (def->DataType) {
      case dtkw::BITAREA:
        if (uint8_t* b = out.At(o)) {
          // A value wider than its area (a hand-edited project, say) must not
          // spill into the neighbouring parameters' bits.
          const uint8_t mask = BitMask(def->FirstBit, def->LastBit);
          *b = static_cast<uint8_t>((*b & ~mask) | (ShiftLeft(v, def->FirstBit) & mask));
        }
        break;
      case dtkw::BIT:
        if (uint8_t* b = out.At(o)) {
          const uint8_t mask = BitMask(def->FirstBit, def->FirstBit);
          *b = static_cast<uint8_t>((*b & ~mask) | (ShiftLeft(v, def->FirstBit) & mask));
        }
        break;
      case dtkw::UNSIGNED8:
      case dtkw::SIGNED8:
        out.Put(o, static_cast<uint8_t>(v));
        break;
      case dtkw::UNSIGNED16:
      case dtkw::SIGNED16:
        out.Put(o, static_cast<uint8_t>(v >> 8));
        out.Put(o + 1, static_cast<uint8_t>(v));
        break;
      case dtkw::UNSIGNED32:
      case dtkw::SIGNED32:
        for (int k = 0; k < 4; ++k) out.Put(o + k, static_cast<uint8_t>(v >> (24 - 8 * k)));
        break;
      default:
        break;
    }
  }
}

}  // namespace

void ModuleRecord::BuildFinalUserPrmData(const GsdLibraryEntry& entry, bool rebuild) {
  WriteFinalUserPrmData(
      *this,
      [&](size_t i) {
        return entry.FindExtUserPrmData(static_cast<uint32_t>(ExtUserPrmDataObjectRef[i].m_ExtUserPrmDataRef));
      },
      rebuild);
}

void ModuleRecord::BuildFinalUserPrmData(const ExtUserPrmData* const* definitions, bool rebuild) {
  WriteFinalUserPrmData(*this, [definitions](size_t i) { return definitions[i]; }, rebuild);
}

void ModuleRecord::ReadBackUserPrmValues(const GsdLibraryEntry& entry) {
  for (ExtUserPrmDataValue& value : ExtUserPrmDataObjectRef) {
    const ExtUserPrmData* def = entry.FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef));
    if (def == nullptr) continue;
    const int64_t o = value.m_ExtUserPrmDataOffset;
    const uint32_t size = def->DataSize();
    // A value whose bytes are not all there keeps what it had.
    if (size == 0 || o < 0 || static_cast<uint64_t>(o) + size > m_FinalUserPrmData.size()) continue;
    const uint8_t* b = &m_FinalUserPrmData[static_cast<size_t>(o)];
    uint32_t raw = 0;
    for (uint32_t k = 0; k < size; ++k) raw = (raw << 8) | b[k];
    switch (def->DataType) {
      case dtkw::BIT:
        value.Value = (def->FirstBit < 8 && (b[0] >> def->FirstBit) & 1u) ? 1 : 0;
        break;
      case dtkw::BITAREA:
        value.Value = def->FirstBit < 8 ? (b[0] & BitMask(def->FirstBit, def->LastBit)) >> def->FirstBit : 0;
        break;
      case dtkw::SIGNED8:
        value.Value = static_cast<int8_t>(raw);
        break;
      case dtkw::SIGNED16:
        value.Value = static_cast<int16_t>(raw);
        break;
      default:  // UNSIGNED8/16/32 and SIGNED32: the bytes as they stand
        value.Value = static_cast<int32_t>(raw);
        break;
    }
  }
}

}  // namespace pb
