/*
 * Copies, moves, clears and tests module records. The copy and move constructors and assignments
 * all go through CopyContentFrom or MoveContentFrom, which list the members by hand, so a new
 * member must be added there and in Reset. Moves leave IdentifierCount alone just as copies do: a
 * newly constructed record starts at 0, an assigned one keeps its own.
 */
#include "gsd/ModuleRecord.h"

#include <utility>

namespace pb {

ModuleRecord::ModuleRecord(const ModuleRecord& other) {
  CopyContentFrom(other);
}

ModuleRecord& ModuleRecord::operator=(const ModuleRecord& other) {
  if (this != &other) CopyContentFrom(other);
  return *this;
}

ModuleRecord::ModuleRecord(ModuleRecord&& other) noexcept {
  MoveContentFrom(other);
}

ModuleRecord& ModuleRecord::operator=(ModuleRecord&& other) noexcept {
  // Moving a string or vector onto itself would leave its content unspecified.
  if (this != &other) MoveContentFrom(other);
  return *this;
}

// The identifier count is a working value of the last analysis of this very
// record, so copies leave it alone.
void ModuleRecord::CopyContentFrom(const ModuleRecord& other) {
  CopyContentBesideTagsFrom(other);
  m_InputTagList = other.m_InputTagList;
  m_OutputTagList = other.m_OutputTagList;
}

void ModuleRecord::CopyContentBesideTagsFrom(const ModuleRecord& other) {
  Name = other.Name;
  CfgData = other.CfgData;
  m_ExtUserPrmData = other.m_ExtUserPrmData;
  m_ExtUserPrmDataConst = other.m_ExtUserPrmDataConst;
  ExtUserPrmDataObjectRef = other.ExtUserPrmDataObjectRef;
  m_FinalUserPrmData = other.m_FinalUserPrmData;
  InputBytes = other.InputBytes;
  OutputBytes = other.OutputBytes;
  InputDPRAddress = other.InputDPRAddress;
  OutputDPRAddress = other.OutputDPRAddress;
  CfgDataMissing = other.CfgDataMissing;
  // A unique_ptr cannot be copied, so the pair of texts is cloned and each record owns its own; a
  // source without texts drops the target's old pair.
  DPRAddressTextsRead =
      other.DPRAddressTextsRead ? std::make_unique<std::array<std::string, 2>>(*other.DPRAddressTextsRead) : nullptr;
}

void ModuleRecord::MoveContentFrom(ModuleRecord& other) {
  Name = std::move(other.Name);
  CfgData = std::move(other.CfgData);
  m_ExtUserPrmData = std::move(other.m_ExtUserPrmData);
  m_ExtUserPrmDataConst = std::move(other.m_ExtUserPrmDataConst);
  ExtUserPrmDataObjectRef = std::move(other.ExtUserPrmDataObjectRef);
  m_FinalUserPrmData = std::move(other.m_FinalUserPrmData);
  m_InputTagList = std::move(other.m_InputTagList);
  m_OutputTagList = std::move(other.m_OutputTagList);
  // Plain numbers are only copied, so the source keeps its counts and addresses; it needs a Reset
  // before it serves as a free slot.
  InputBytes = other.InputBytes;
  OutputBytes = other.OutputBytes;
  InputDPRAddress = other.InputDPRAddress;
  OutputDPRAddress = other.OutputDPRAddress;
  CfgDataMissing = other.CfgDataMissing;
  DPRAddressTextsRead = std::move(other.DPRAddressTextsRead);
}

void ModuleRecord::Reset() {
  Name.clear();
  CfgData.clear();
  m_ExtUserPrmData.clear();
  m_ExtUserPrmDataConst.clear();
  ExtUserPrmDataObjectRef.clear();
  m_FinalUserPrmData.clear();
  m_InputTagList.clear();
  m_OutputTagList.clear();
  InputBytes = 0;
  OutputBytes = 0;
  InputDPRAddress = 0;
  OutputDPRAddress = 0;
  CfgDataMissing = false;
  DPRAddressTextsRead.reset();
}

bool ModuleRecord::IsEmpty() const {
  // Tags, parameter bytes and addresses are not looked at, so a record holding only those still
  // counts as free.
  return Name.empty() && CfgData.empty() && InputBytes == 0 && OutputBytes == 0;
}

}  // namespace pb
