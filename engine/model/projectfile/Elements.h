// Writers and readers of the project file's elements: master, slave, module,
// user parameter value and tag. Writers fill the element open in the writer; readers fill a
// record from an element of a loaded document and throw MalformedProjectFile
// (see ValueElement.h) on content that cannot be read safely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "model/MasterParameterBlock.h"
#include "model/projectfile/ValueElement.h"
#include "model/projectfile/XmlOut.h"

namespace pb {
struct ModelEngine;
struct ExtUserPrmDataValue;
struct GsdLibraryEntry;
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
// The notes of a tag, a parameter value and a module (an element the reader
// does not know, a text outside Latin-1, loose bytes) go to `notes`; so does
// the line of a tag's legacy type code, which goes to `loadInfo` as it stands
// where `notes` are not taken.
void ReadTagElement(TagRecord& tag, pugi::xml_node element, LoadInfoList& loadInfo, const ElementNotes& notes = {});

void WriteUserPrmValueElement(const ExtUserPrmDataValue& value, XmlOut& out);
void ReadUserPrmValueElement(ExtUserPrmDataValue& value, pugi::xml_node element, const ElementNotes& notes = {});
// Reads a parameter value element as every file we write holds it (no
// attribute of its own; of its three value elements none twice, each with
// Value alone holding digits alone) at one look each: true, read as
// ReadUserPrmValueElement reads it, without a note. False, having read
// nothing, for any other, which ReadUserPrmValueElement takes.
bool ReadUserPrmValueAsWritten(ExtUserPrmDataValue& value, pugi::xml_node element);

// "0x%02X" per byte, separated by one blank.
std::string ByteListText(const std::vector<uint8_t>& bytes);
// Tokens at blanks, commas, semicolons, tabs and line feeds; each token's last two
// characters are hex digits (one character: one digit). The tokens with
// anything but "0x" before those two ("0z61", "8x7F") go to `loose` as well.
std::vector<uint8_t> ParseByteListText(std::string_view text, std::vector<std::string>* loose = nullptr);
// "-" for no bytes, "start" for one, "start..end" for more.
std::string RangeText(int32_t start, uint32_t count);
// The start address of a range text ("-" gives 0); none for another text.
std::optional<int32_t> ParseRangeText(std::string_view text);

// Recomputes the module's byte counts from its configuration bytes on the way.
void WriteModuleElement(ModuleRecord& module, XmlOut& out);
// False when the element holds no CfgData: the module is read without
// configuration bytes, for the caller to give it those its GSD file names.
bool ReadModuleElement(ModuleRecord& module, pugi::xml_node element, LoadInfoList& loadInfo,
                       const ElementNotes& notes = {});

// Stores the slave's output and input byte totals on the way.
void WriteSlaveElement(SlaveRecord& slave, XmlOut& out);
// 1 (a GSD file that is not installed leaves the name as the file spells it,
// for the project's rules to mark). Throws MalformedProjectFile for a value the model cannot hold, naming
// the module it stands in. The lines the load reports go to `loadInfo`; the
// notes of the station (elements read as their defaults, with what they were
// read as; elements it does not know; texts outside Latin-1, ...) to
// `readAsDefault` (when given), each as it follows the station's name (": ...",
// ", module 2: ..."), for the caller to put the station in front. The
// modules read without a CfgData element go to `withoutCfgData` (when given),
// by number (0 for the station's own parameters).
int32_t ReadSlaveElement(ModelEngine& engine, SlaveRecord& slave, pugi::xml_node element, bool readModules,
                         GsdEntryCache& gsd, LoadInfoList& loadInfo, std::vector<std::string>* readAsDefault,
                         std::vector<size_t>* withoutCfgData = nullptr);

// The configuration bytes of each module read without a CfgData element
// (numbered from 1, 0 the station's own parameters): those of the module of
// that name in the station's GSD file `entry`. A module the file does not
// define keeps none, for the project's rules to mark where it has a name;
// one whose file is not installed (`entry` null; `otherKind`: a master
// module's file is installed under its name) waits for it (CfgDataMissing).
// Each gets a note, as it follows the station's name.
void GiveMissingCfgData(SlaveRecord& slave, const GsdLibraryEntry* entry, const std::vector<size_t>& numbers,
                        std::vector<std::string>& notes, bool otherKind = false);

// Each of the station's values that its GSD file gives and its element
// lacked (`lacked`: kSlaveDefaultDiagUpdateDelay, kSlaveDefaultCheckCfgMode),
// as the station holds it now, from its GSD file `entry`: a note for each, as
// it follows the station's name (": Diag_Update_Delay is missing; ...").
void NoteGsdDefaultsTaken(const SlaveRecord& slave, const GsdLibraryEntry& entry, uint8_t lacked,
                          std::vector<std::string>& notes);

// The element after UINT32ChkSum that names what the checksum was counted
// from: the CRC-32 of the master element's content before it, as written.
inline constexpr const char* kChecksumSourceElement = "UINT32ChkSumSource";
// The element before the source that names what the GSD files gave the
// records the checksum was counted of (GsdFileShares): one CRC-32 in eight
// hexadecimal digits for each file's share, the master's first, then each
// station's in address order, then (MultiMasterDP) each station's of the
// bus's other master systems, separated by a space.
inline constexpr const char* kChecksumGsdSharesElement = "UINT32ChkSumGSDShares";
// The same place in a file of the earlier version that counted a few of the
// files' values alone: read, never trusted, and written back as read.
inline constexpr const char* kEarlierChecksumGsdValuesElement = "UINT32ChkSumGSDValues";

// How a save writes a master system's UINT32ChkSum: as the engine tells it
// (`Vouched`: ComputeConfigChecksum answered it), with the values of the
// files it was counted with and its source; back as the project file held
// it (`AsRead`: the engine cannot tell it, but the records are as read),
// with the values and the source the file gave, as it gave them; or as none
// (0, nothing with it).
enum class ChecksumWritten { None, AsRead, Vouched };

// Writes the current master. Recomputes its bus times (TID1, TID2), sorts its
// slaves. Its UINT32ChkSum as `checksum` says. Answers the CRC of what the
// element holds before the source.
uint32_t WriteMasterElement(ModelEngine& engine, MasterRecord& master, XmlOut& out, ChecksumWritten checksum);
// The source a save that vouches for the current master's UINT32ChkSum
// would write with it now: whether the master system is as the save that
// vouched for it wrote it, with the shares its installed files give. None
// where the shares of its missing files are not known (a file of an
// earlier version knows none). Writes nothing. With `sharesAsCounted`, the
// shares are those the checksum was counted with (none where the element
// held none of this version's): whether the element is as that save wrote
// it, whatever the installed files give now.
std::optional<uint32_t> MasterElementChecksumSource(ModelEngine& engine, MasterRecord& master,
                                                    bool sharesAsCounted = false);

// The bus times of a master element as a project file held them: the block
// the element was read into and its watchdog (mRecord_Watchdog).
struct BusTimesAsRead {
  const MasterParameterBlock* block = nullptr;
  uint32_t watchdog = 0;
};
// The CRC of what the master element holds before its source as a save
// would write it back with its checksum as read, but with its bus times as
// `times` holds them, not as they count now: whether the element the file
// held is the one the save that wrote its source wrote, whatever a count of
// the bus times at the load made of it. Writes nothing.
uint32_t MasterElementAsReadCrc(ModelEngine& engine, MasterRecord& master, const BusTimesAsRead& times);
// Reads into `master` (not cleared first): 1; a station or master whose GSD
// file is not installed is read as the file holds it, for the rules to mark.
// Throws MalformedProjectFile for a value the model cannot hold, naming
// the station and module it stands in. The notes of the load (legacy tag
// types, values read as their defaults) go to `loadInfo`, a station's
// beginning with `where` (the master system).
int32_t ReadMasterElement(ModelEngine& engine, MasterRecord& master, pugi::xml_node element, GsdEntryCache& gsd,
                          LoadInfoList& loadInfo, const std::string& where);
// Takes a master system as read into the model: refuses what the model cannot
// hold (a slave at the master's station address, two slaves at one), cuts each
// text longer than PBCORE_TEXT_BOUND and leaves out each module before its
// station's first slot, each with a note that begins with `where` (the master
// system), and marks the modules' memory as taken. The rules its values break
// are the project's rules' to answer (ProjectRules.h), once it is read.
void CheckMasterSystem(ModelEngine& engine, MasterRecord& master, GsdEntryCache& gsd, LoadInfoList& loadInfo,
                       const std::string& where);

// The note of a master whose Name is empty: read as `name` (its model's).
std::string MasterNameReadText(const std::string& name);

// How a refusal or a note names a slave: "station 5".
std::string StationOwner(const SlaveRecord& slave);
// Cuts a text of the project longer than PBCORE_TEXT_BOUND to it, with a note
// "<owner>: <element> ..." that names it.
void CutToTextBound(std::string& text, const char* element, const std::string& owner, LoadInfoList& loadInfo);

}  // namespace pb::projectfile
