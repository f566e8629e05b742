/*
 * Answers look-ups on one entry's parameter definitions and texts and builds its catalog path.
 * Definitions go into a list and, by reference number, into a hash table that is grown before each
 * insert; a look-up probes that table first and falls back to walking the list. Where a reference
 * number occurs twice, the first definition wins on both ways.
 */
#include "gsd/GsdLibraryEntry.h"

#include "gsd/GsdText.h"

namespace pb {

// Bytes a value of this type takes; bit types count as one whole byte, and a code that is no data
// type gives 0.
uint32_t ExtUserPrmData::DataSize() const {
  switch (DataType) {
    case dtkw::BITAREA:
    case dtkw::BIT:
    case dtkw::UNSIGNED8:
    case dtkw::SIGNED8:
      return 1;
    case dtkw::UNSIGNED16:
    case dtkw::SIGNED16:
      return 2;
    case dtkw::UNSIGNED32:
    case dtkw::SIGNED32:
      return 4;
    default:
      return 0;
  }
}

bool ExtUserPrmData::SignedType() const {
  return DataType == dtkw::SIGNED8 || DataType == dtkw::SIGNED16 || DataType == dtkw::SIGNED32;
}

namespace {

// The first slot to probe for `reference` in a table of `slots` (a power of two).
size_t FirstSlot(uint32_t reference, size_t slots) {
  // Takes the product's upper half, which every bit of the reference affects; the mask works as a
  // modulo only because `slots` is a power of two.
  return static_cast<size_t>((uint64_t{reference} * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

// Puts `reference` at `position` unless the table has it already (the first
// definition of a reference number is the one references find).
void IndexInsert(std::vector<uint64_t>& table, uint32_t reference, uint32_t position) {
  // The probe ends only at a free slot or the same reference, so the table must never be full.
  const size_t mask = table.size() - 1;
  for (size_t i = FirstSlot(reference, table.size());; i = (i + 1) & mask) {
    const uint64_t slot = table[i];
    if (slot == 0) {
      // Position + 1 keeps a used slot nonzero even for reference 0 at position 0.
      table[i] = (uint64_t{reference} << 32) | (uint64_t{position} + 1);
      return;
    }
    if (static_cast<uint32_t>(slot >> 32) == reference) return;
  }
}

}  // namespace

// Nine definitions need 18 slots and so get 32; the stored slots are placed anew because the mask
// changes.
void GsdLibraryEntry::GrowExtUserPrmDataIndex(size_t count) {
  if (2 * count <= extUserPrmDataIndex_.size()) return;
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  if (slots <= extUserPrmDataIndex_.size()) return;
  std::vector<uint64_t> table(slots, 0);
  for (uint64_t slot : extUserPrmDataIndex_) {
    if (slot != 0) IndexInsert(table, static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot) - 1);
  }
  extUserPrmDataIndex_ = std::move(table);
}

void GsdLibraryEntry::AddExtUserPrmData(ExtUserPrmData definition) {
  const auto position = static_cast<uint32_t>(ExtUserPrmDatas.size());
  GrowExtUserPrmDataIndex(ExtUserPrmDatas.size() + 1);
  IndexInsert(extUserPrmDataIndex_, definition.ReferenceNumber, position);
  ExtUserPrmDatas.push_back(std::move(definition));
  extUserPrmDataIndexed_ = ExtUserPrmDatas.size();
}

void GsdLibraryEntry::ReserveExtUserPrmData(size_t count) {
  ExtUserPrmDatas.reserve(count);
  GrowExtUserPrmDataIndex(count);
}

// The pointer leads into the list and is lost when the list reallocates.
const ExtUserPrmData* GsdLibraryEntry::FindExtUserPrmData(uint32_t reference) const {
  // The index answers when it still describes the list; a list filled or
  // changed another way is searched in order.
  if (extUserPrmDataIndexed_ == ExtUserPrmDatas.size() && !extUserPrmDataIndex_.empty()) {
    const size_t mask = extUserPrmDataIndex_.size() - 1;
    for (size_t i = FirstSlot(reference, extUserPrmDataIndex_.size());; i = (i + 1) & mask) {
      const uint64_t slot = extUserPrmDataIndex_[i];
      if (slot == 0) break;
      if (static_cast<uint32_t>(slot >> 32) != reference) continue;
      const size_t position = static_cast<uint32_t>(slot) - 1;
      // The size test misses a list edited in place, so the hit is checked against the list
      // itself.
      if (position < ExtUserPrmDatas.size() && ExtUserPrmDatas[position].ReferenceNumber == reference)
        return &ExtUserPrmDatas[position];
      break;
    }
  }
  for (const ExtUserPrmData& d : ExtUserPrmDatas) {
    if (d.ReferenceNumber == reference) return &d;
  }
  return nullptr;
}

const PrmText* GsdLibraryEntry::FindPrmText(uint32_t reference) const {
  for (const PrmText& t : PrmTexts) {
    if (t.ReferenceNumber == reference) return &t;
  }
  return nullptr;
}

std::string GsdLibraryEntry::TreeViewPath() const {
  std::string path = SLAVE_FAMILY;
  const size_t at = path.find('@');
  // A family "3@Drives" is cut to "3"; one that starts with "@" stays whole.
  if (at != std::string::npos && at > 0) path.resize(at);
  path += '@';
  path += VENDOR_NAME;
  path += '@';
  path += MODEL_NAME;
  return path;
}

}  // namespace pb
