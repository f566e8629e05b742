/*
 * Turns the GSD file names held by masters and stations into library entries and keeps each
 * entry's count of project uses. The lookups build on one search by name, then filter by whether
 * the entry describes a master or a slave, so a file of the wrong kind is treated like a missing
 * one. Where a station's file cannot be used, the text functions word the reason, which ends up in
 * the engine's error text. The use counts ignore the kind and go by name alone.
 */
#include "model/GsdAccess.h"

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/MasterGsdFile.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "pbcore.h"

namespace pb {

GsdLibraryEntry* FindEntryByName(ModelEngine& engine, std::string_view fileName) {
  return engine.gsd.EntryAt(engine.gsd.FindGsdLibraryEntry(fileName));
}

bool DescribesMaster(const GsdLibraryEntry& entry) {
  // Any station type other than 0 counts as a master module.
  return entry.STATION_TYPE != 0;
}

int32_t StationEntryIndex(const GsdState& gsd, std::string_view fileName) {
  const int32_t index = gsd.FindGsdLibraryEntry(fileName);
  // The sign is tested first, so a failed search never becomes a huge subscript through the cast.
  return index >= 0 && !DescribesMaster(gsd.GsdLibrary[static_cast<size_t>(index)]) ? index : -1;
}

GsdLibraryEntry* FindMasterEntry(ModelEngine& engine, std::string_view fileName) {
  GsdLibraryEntry* entry = FindEntryByName(engine, fileName);
  return entry != nullptr && DescribesMaster(*entry) ? entry : nullptr;
}

GsdLibraryEntry* FindStationEntry(ModelEngine& engine, std::string_view fileName) {
  GsdLibraryEntry* entry = FindEntryByName(engine, fileName);
  return entry != nullptr && !DescribesMaster(*entry) ? entry : nullptr;
}

std::string OtherKindRefusal(const GsdLibraryEntry& entry, bool master, std::string_view consequence) {
  if (DescribesMaster(entry) == master) return {};
  return "the current GSD file " + entry.FileName +
         (master ? " describes a slave, not a master module: " : " describes a master module, not a slave: ") +
         std::string(consequence);
}

GsdLibraryEntry* CurrentEntry(ModelEngine& engine) {
  return engine.gsd.CurrentGsd();
}

void MakeStationEntryCurrent(ModelEngine& engine, std::string_view fileName) {
  // Assigned on failure too: -1 replaces the former selection, so another station's file does not
  // stay current.
  engine.gsd.CurrentGsdIndex = StationEntryIndex(engine.gsd, fileName);
}

bool EntrySupportsBaudCode(ModelEngine& engine, GsdLibraryEntry& entry, uint32_t code) {
  ReadGsdDetails(engine, entry);
  return entry.SupportsRateRank(RateRankOfCode(code));
}

std::string GsdNotInstalledText(std::string_view fileName, WaysOn ways) {
  const char* replace =
      ways == WaysOn::InstallOrReplace ? ", or replace the station by one whose GSD file is installed" : "";
  if (fileName.empty())
    return ways == WaysOn::InstallOrReplace
               ? "the station's GSD file is not named: replace the station by one whose GSD file is installed"
               : "the station's GSD file is not named";
  return "GSD file " + std::string(fileName) + " is not installed: install it" + replace;
}

std::string StationFileMissingText(ModelEngine& engine, std::string_view fileName, WaysOn ways) {
  // Meant for use after a station lookup has failed: an installed slave file would also fall
  // through to the "not installed" text. An empty name skips the search and gets its own wording
  // there.
  if (const GsdLibraryEntry* entry = fileName.empty() ? nullptr : FindEntryByName(engine, fileName);
      entry != nullptr && DescribesMaster(*entry))
    return "GSD file " + std::string(fileName) +
           " describes a master module, not a slave: install the station's file under that name" +
           (ways == WaysOn::InstallOrReplace ? ", or replace the station by one whose GSD file is installed" : "");
  return GsdNotInstalledText(fileName, ways);
}

GsdLibraryEntry* SlaveEntryOrRefusal(ModelEngine& engine, const SlaveRecord& slave) {
  GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
  if (entry == nullptr) {
    engine.error.SetText(StationText(static_cast<int32_t>(slave.Address)) + ": " +
                         StationFileMissingText(engine, slave.GSDFileName));
    return nullptr;
  }
  return &ReadGsdDetails(engine, *entry);
}

void AdoptInstalledGsd(ModelEngine& engine, std::string_view fileName) {
  const int32_t index = engine.gsd.FindGsdLibraryEntry(fileName);
  GsdLibraryEntry* entry = engine.gsd.EntryAt(index);
  if (entry == nullptr) return;
  // Compares library positions, not text, so names match here exactly as they do in the library's
  // own search.
  const auto names = [&](const std::string& name) { return engine.gsd.FindGsdLibraryEntry(name) == index; };
  // Counted afresh and then stored over the old count, so installing the same file again does not
  // count twice: one master and two of its slaves naming it give 3 each time.
  uint32_t uses = 0;
  for (const MasterRecord& master : engine.project.Masters) {
    // An unused master is skipped together with its slaves.
    if (!master.IsUsed()) continue;
    if (names(master.GSDFileName)) ++uses;
    for (const SlaveRecord& slave : master.Slaves)
      if (names(slave.GSDFileName)) ++uses;
  }
  entry->ProjectUseCount = uses;
}

void ReleaseEntryUse(ModelEngine& engine, std::string_view fileName) {
  // A count of 0 stays 0, so an extra release cannot take it below.
  if (GsdLibraryEntry* entry = FindEntryByName(engine, fileName); entry && entry->ProjectUseCount > 0)
    --entry->ProjectUseCount;
}

void TakeEntryUse(ModelEngine& engine, std::string_view fileName) {
  if (GsdLibraryEntry* entry = FindEntryByName(engine, fileName)) ++entry->ProjectUseCount;
}

}  // namespace pb
