// One module (slot) of a slave; also one MODULE definition of a GSD file, a
// slave's own parameter module and the module part of a live-list entry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gsd/ExtUserPrmDataValue.h"
#include "gsd/TagRecord.h"

namespace pb {

struct GsdLibraryEntry;
struct ExtUserPrmData;

// The most input or output bytes one PROFIBUS DP slave may have per direction.
inline constexpr uint32_t kMaxSlaveIoBytes = 244;

class ModuleRecord {
 public:
  std::string Name;
  std::vector<uint8_t> CfgData;                              // configuration (identifier) bytes
  std::vector<uint8_t> m_ExtUserPrmData;                     // plain user parameter bytes
  std::vector<uint8_t> m_ExtUserPrmDataConst;                // constant bytes of the structured form
  std::vector<ExtUserPrmDataValue> ExtUserPrmDataObjectRef;  // structured parameters, GSD order
  std::vector<uint8_t> m_FinalUserPrmData;                   // the bytes sent to the slave
  std::vector<TagRecord> m_InputTagList;
  std::vector<TagRecord> m_OutputTagList;
  uint32_t IdentifierCount = 0;  // working value of AnalyzeCfgData; never copied
  uint32_t InputBytes = 0;
  uint32_t OutputBytes = 0;
  int32_t InputDPRAddress = 0;   // relative to the master's input offset
  int32_t OutputDPRAddress = 0;  // relative to the master's output offset
  // The project file held no CfgData for the module while its station's GSD
  // file was not installed: its bytes are those of its file's module of its
  // name, given once the file is; until then a save leaves the element out,
  // as the file did, and writes the module's memory places as they were read.
  bool CfgDataMissing = false;
  // The memory places (input, output) as the project file wrote them, which
  // a save writes again while the bytes that give their ends wait; none for
  // a module read with its bytes (nearly every one: the record stays small).
  std::unique_ptr<std::array<std::string, 2>> DPRAddressTextsRead;

  ModuleRecord() = default;
  virtual ~ModuleRecord() = default;
  ModuleRecord(const ModuleRecord& other);
  ModuleRecord& operator=(const ModuleRecord& other);
  ModuleRecord(ModuleRecord&& other) noexcept;
  ModuleRecord& operator=(ModuleRecord&& other) noexcept;

  // Empties the module (an empty module is a free slot); the identifier count stays.
  void Reset();
  // True for a free slot: no name and no bytes.
  bool IsEmpty() const;

  // Recomputes IdentifierCount, InputBytes and OutputBytes from CfgData. 1, or -1 on a malformed list.
  int32_t AnalyzeCfgData();
  // Decodes the one identifier starting at CfgData[index]: the index of the next identifier,
  // 0 at or past the end, -1 on error. The counts are those of this identifier alone.
  int32_t DecodeCfgIdentifier(int32_t index, uint32_t& inputBytes, uint32_t& outputBytes) const;
  // Writes the structured values into m_FinalUserPrmData, first re-creating it from the
  // constant bytes when rebuild is set.
  void BuildFinalUserPrmData(const GsdLibraryEntry& entry, bool rebuild);
  // The same with the definition of each structured value already looked up
  // (`definitions[i]` for ExtUserPrmDataObjectRef[i], nullptr for none).
  void BuildFinalUserPrmData(const ExtUserPrmData* const* definitions, bool rebuild);
  // Sets every structured value from the bytes of m_FinalUserPrmData.
  void ReadBackUserPrmValues(const GsdLibraryEntry& entry);
  // Copies what a copy of the record copies but the two tag lists, which stay.
  void CopyContentBesideTagsFrom(const ModuleRecord& other);

 private:
  void CopyContentFrom(const ModuleRecord& other);
  void MoveContentFrom(ModuleRecord& other);
};

// Each byte as three decimal digits followed by "@" ("%03d@"), in list order. Where
// a length goes with it, the caller leaves out the final "@" (0 for no bytes).
std::string ByteListString(const std::vector<uint8_t>& bytes);

}  // namespace pb
