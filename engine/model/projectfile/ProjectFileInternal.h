// Shared inside the project file code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/XmlOut.h"

namespace pb {

struct ModelEngine;
class MasterRecord;
struct LoadInfoList;

inline constexpr const char* kRootName = "ZEP_PROFIBUS_CONFIGURATION";
inline constexpr const char* kKestraRootName = "RQ_PROFIBUS_CONFIGURATION";

// The root element's name as a save writes it now.
const char* ProjectRootName(const ModelEngine& engine);

// Writes the project document into `sink`, with the save's effects on the
// records. Answers the document's CRC-32.
uint32_t WriteProjectDocument(ModelEngine& engine, std::string_view gsdFolder,
                              const std::optional<std::string>& guiVersion, const projectfile::XmlOut::Sink& sink);

// The CRC-32 of what a save with the fields of `fields` (its folder and
// version) would write of the project now.
uint32_t ProjectDocumentCrc(ModelEngine& engine, const SavedProjectFile& fields);

namespace projectfile {

// Makes the project a load makes (the master systems it read, in the slots
// their flag in `loaded` names, beside those the project keeps) hold a tag
// name once: a tag the load read under a name taken before is named anew, as
// a pasted one is, with a note. (Titles twice and a hot-standby master beside
// a MultiMasterDP bus are rules of the project: notes and marks.)
void CheckProject(const std::array<MasterRecord*, 16>& slots, const std::array<bool, 16>& loaded,
                  LoadInfoList& loadInfo);

// The elements of the values a MultiMasterDP bus has once: Profile,
// mRecord_Data_rate, mRecord_HSA, mRecord_Delta_TTR (bits 0 to 3).
inline constexpr size_t kBusElementCount = 4;
// The bits of those a Master element does not hold.
uint8_t MissingBusElements(pugi::xml_node master);
// A master system the load read without one of them (`missing`, by slot)
// takes the value of the first master system of the bus that holds it, with a
// note, while the project the load makes (as CheckProject has it) holds a
// MultiMasterDP bus; otherwise it keeps the record's default, but for the
// HSA, which is read as the one its profile gives, or the master system's
// highest station address, with a note.
void ReadMissingBusValues(const std::array<MasterRecord*, 16>& slots, const std::array<bool, 16>& loaded,
                          const std::array<uint8_t, 16>& missing, LoadInfoList& loadInfo);

// How a load parses the file: a master system at a time where the file's layout
// allows it, else the whole file at once. The answers, the model and the lines
// logged are the same either way.
enum class LoadRoute { kByMasterSystems, kWholeDocument };

// LoadProject with the route it may take; `taken` (when given) gets the route it took.
ProjectFileAnswer LoadProjectBy(ModelEngine& engine, std::string_view path, LoadRoute route, LoadRoute* taken);

}  // namespace projectfile

}  // namespace pb
