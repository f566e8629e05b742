#include "model/GsdAccess.h"

#include "core/Engine.h"

namespace pb {

GsdLibraryEntry* FindEntryByName(Engine& engine, std::string_view fileName) {
  return engine.gsd.EntryAt(engine.gsd.FindGsdLibraryEntry(fileName));
}

GsdLibraryEntry* CurrentEntry(Engine& engine) {
  return engine.gsd.CurrentGsd();
}

void MakeEntryCurrent(Engine& engine, std::string_view fileName) {
  engine.gsd.CurrentGsdIndex = engine.gsd.FindGsdLibraryEntry(fileName);
}

void ReleaseEntryUse(Engine& engine, std::string_view fileName) {
  if (GsdLibraryEntry* entry = FindEntryByName(engine, fileName); entry && entry->ProjectUseCount > 0)
    --entry->ProjectUseCount;
}

void ReadEntryDetails(Engine& engine, GsdLibraryEntry& entry) {
  entry.ReadGsdFile(engine.gsd.keywords);
}

}  // namespace pb
