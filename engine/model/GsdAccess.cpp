#include "model/GsdAccess.h"

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/ModelEngine.h"

namespace pb {

GsdLibraryEntry* FindEntryByName(ModelEngine& engine, std::string_view fileName) {
  return engine.gsd.EntryAt(engine.gsd.FindGsdLibraryEntry(fileName));
}

GsdLibraryEntry* CurrentEntry(ModelEngine& engine) {
  return engine.gsd.CurrentGsd();
}

void MakeEntryCurrent(ModelEngine& engine, std::string_view fileName) {
  engine.gsd.CurrentGsdIndex = engine.gsd.FindGsdLibraryEntry(fileName);
}

bool EntrySupportsBaudCode(ModelEngine& engine, GsdLibraryEntry& entry, uint32_t code) {
  ReadGsdDetails(engine, entry);
  return entry.SupportsRateRank(RateRankOfCode(code));
}

void ReleaseEntryUse(ModelEngine& engine, std::string_view fileName) {
  if (GsdLibraryEntry* entry = FindEntryByName(engine, fileName); entry && entry->ProjectUseCount > 0)
    --entry->ProjectUseCount;
}

}  // namespace pb
