#include "gsd/GsdLibraryEntry.h"

#include "gsd/GsdText.h"

namespace pb {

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

void GsdLibraryEntry::AddExtUserPrmData(ExtUserPrmData definition) {
  const auto position = static_cast<uint32_t>(ExtUserPrmDatas.size());
  extUserPrmDataIndex_.try_emplace(definition.ReferenceNumber, position);
  ExtUserPrmDatas.push_back(std::move(definition));
  extUserPrmDataIndexed_ = ExtUserPrmDatas.size();
}

void GsdLibraryEntry::ReserveExtUserPrmData(size_t count) {
  ExtUserPrmDatas.reserve(count);
  extUserPrmDataIndex_.reserve(count);
}

const ExtUserPrmData* GsdLibraryEntry::FindExtUserPrmData(uint32_t reference) const {
  // The index answers when it still describes the list; a list filled or
  // changed another way is searched in order.
  if (extUserPrmDataIndexed_ == ExtUserPrmDatas.size()) {
    const auto hit = extUserPrmDataIndex_.find(reference);
    if (hit != extUserPrmDataIndex_.end() && hit->second < ExtUserPrmDatas.size() &&
        ExtUserPrmDatas[hit->second].ReferenceNumber == reference) {
      return &ExtUserPrmDatas[hit->second];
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
  if (at != std::string::npos && at > 0) path.resize(at);
  path += '@';
  path += VENDOR_NAME;
  path += '@';
  path += MODEL_NAME;
  return path;
}

}  // namespace pb
