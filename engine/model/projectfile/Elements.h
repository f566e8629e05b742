// Writers and readers of the project file's elements: master, slave, module,
// user parameter value and tag. Writers fill the element open in the writer; readers fill a
// record from an element of a loaded document and throw MalformedProjectFile
// (see ValueElement.h) on content that cannot be read safely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "model/projectfile/XmlOut.h"

namespace pb {
struct ModelEngine;
struct ExtUserPrmDataValue;
struct LoadInfoList;
class MasterRecord;
class ModuleRecord;
struct SlaveRecord;
struct TagRecord;
}  // namespace pb

namespace pb::projectfile {

class GsdEntryCache;

// Tag type a legacy "VariantTyp" code stands for (index into TagTypeTable).
inline constexpr uint32_t kLegacyVariantTypeMap[20] = {0, 0, 8, 4, 9, 0, 0, 3, 2, 0, 0, 1, 0, 0, 0, 0, 2, 2, 14, 13};

void WriteTagElement(const TagRecord& tag, XmlOut& out);
void ReadTagElement(TagRecord& tag, pugi::xml_node element, LoadInfoList& loadInfo);

void WriteUserPrmValueElement(const ExtUserPrmDataValue& value, XmlOut& out);
void ReadUserPrmValueElement(ExtUserPrmDataValue& value, pugi::xml_node element);

// "0x%02X" per byte, separated by one blank.
std::string ByteListText(const std::vector<uint8_t>& bytes);
// Tokens at blanks, commas, semicolons, tabs and line feeds; each token's last two
// characters are hex digits (one character: one digit).
std::vector<uint8_t> ParseByteListText(std::string_view text);
// "-" for no bytes, "start" for one, "start..end" for more.
std::string RangeText(int32_t start, uint32_t count);
int32_t ParseRangeText(std::string_view text);

// Recomputes the module's byte counts from its configuration bytes on the way.
void WriteModuleElement(ModuleRecord& module, XmlOut& out);
void ReadModuleElement(ModuleRecord& module, pugi::xml_node element, LoadInfoList& loadInfo);

// Stores the slave's output and input byte totals on the way.
void WriteSlaveElement(SlaveRecord& slave, XmlOut& out);
// 1, or -15 when the slave's GSD file is not installed (LastErrorText = its name).
int32_t ReadSlaveElement(ModelEngine& engine, SlaveRecord& slave, pugi::xml_node element, bool readModules,
                         GsdEntryCache& gsd);

// Writes the current master. Recomputes its bus times (TID1, TID2), sorts its slaves.
void WriteMasterElement(ModelEngine& engine, MasterRecord& master, XmlOut& out);
// Reads into `master` (not cleared first). 1, or -15 (LastErrorText = the file name).
int32_t ReadMasterElement(ModelEngine& engine, MasterRecord& master, pugi::xml_node element, GsdEntryCache& gsd);

}  // namespace pb::projectfile
