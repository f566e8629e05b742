#include "model/projectfile/ChangeReference.h"

#include <cstdio>
#include <cstdlib>

#include "model/ChecksumWait.h"
#include "model/CursorGuard.h"
#include "model/ModelEngine.h"
#include "model/projectfile/ProjectFileInternal.h"

namespace pb {

namespace {

// The reference that stands for the project as it is now takes `now`, its
// document's CRC.
void WriteOutReferencesOfNow(ModelEngine& engine, uint32_t now) {
  ProjectFileState& file = engine.project.file;
  if (file.saved && file.referenceIsNow) file.saved->projectCrc = now;
  file.referenceIsNow = false;
}

// The CRC kept where no call changed the project or the library since it
// was written out; else the project written out now.
uint32_t KeptDocumentCrc(ModelEngine& engine) {
  const ProjectFileState& file = engine.project.file;
  const ProjectFileState::DocumentCrcKept& kept = file.documentCrc;
  if (file.revisionTracked && kept.known && kept.revision == file.revision &&
      kept.libraryChanges == engine.gsd.libraryChanges)
    return kept.crc;
  return SavedDocumentCrc(engine);
}

void WriteOutReferencesOfNow(ModelEngine& engine) {
  const ProjectFileState& file = engine.project.file;
  if (!file.referenceIsNow) return;
  WriteOutReferencesOfNow(engine, file.saved ? KeptDocumentCrc(engine) : 0);
}

}  // namespace

void ProjectEditBegins(ModelEngine& engine) {
  ProjectFileState& file = engine.project.file;
  file.revisionTracked = true;
  WriteOutReferencesOfNow(engine);
  // What a missing file's checksum is held for is the records as they are.
  TakePendingRecordsStandIns(engine);
  ++file.revision;
}

void ProjectReadBegins(ModelEngine& engine) {
  engine.project.file.revisionTracked = true;
}

uint32_t SavedDocumentCrc(ModelEngine& engine) {
  CursorGuard cursor(engine);
  const uint32_t crc = ProjectDocumentCrc(engine, *engine.project.file.saved);
  KeepSavedDocumentCrc(engine, crc);
  return crc;
}

void KeepSavedDocumentCrc(ModelEngine& engine, uint32_t crc) {
  ProjectFileState& file = engine.project.file;
  file.documentCrc = {true, file.revision, engine.gsd.libraryChanges, crc};
}

bool ProjectWritesItsReference(ModelEngine& engine) {
  const uint32_t now = SavedDocumentCrc(engine);
  WriteOutReferencesOfNow(engine, now);
  return now == engine.project.file.saved->projectCrc;
}

bool ProjectWroteItsReferenceWhenLastAsked(ModelEngine& engine) {
  const ProjectFileState& file = engine.project.file;
  return file.referenceIsNow || KeptDocumentCrc(engine) == file.saved->projectCrc;
}

void CatalogChangedNothingWritten(ModelEngine& engine, uint64_t libraryChangesBefore) {
  ProjectFileState::DocumentCrcKept& kept = engine.project.file.documentCrc;
  if (kept.known && kept.revision == engine.project.file.revision && kept.libraryChanges == libraryChangesBefore)
    kept.libraryChanges = engine.gsd.libraryChanges;
}

namespace {

// Whether the CRC kept stands for the project at its revision now with the
// library at `libraryChanges`.
bool CrcKeptFor(const ModelEngine& engine, uint64_t libraryChanges) {
  const ProjectFileState& file = engine.project.file;
  const ProjectFileState::DocumentCrcKept& kept = file.documentCrc;
  return file.saved && file.revisionTracked && kept.known && kept.revision == file.revision &&
         kept.libraryChanges == libraryChanges;
}

}  // namespace

bool DocumentCrcKeptForNow(const ModelEngine& engine) {
  return CrcKeptFor(engine, engine.gsd.libraryChanges);
}

bool CatalogChangeWroteTheSame(ModelEngine& engine, uint64_t libraryChangesBefore) {
  ProjectFileState& file = engine.project.file;
  ProjectFileState::DocumentCrcKept& kept = file.documentCrc;
  if (!CrcKeptFor(engine, libraryChangesBefore)) return false;
  if (engine.rules.checkKept) {
    // The step's own account of what it changed is held to the document.
    CursorGuard cursor(engine);
    if (ProjectDocumentCrc(engine, *file.saved) != kept.crc) {
      std::fprintf(stderr, "a catalog change said it changed nothing the project writes, and it did\n");
      std::abort();
    }
  }
  kept.libraryChanges = engine.gsd.libraryChanges;
  return true;
}

void CatalogChangeTaken(ModelEngine& engine, bool unchanged) {
  ProjectFileState& file = engine.project.file;
  ++file.revision;
  file.referenceIsNow = unchanged && file.saved.has_value();
  // Without the barrier nothing writes them out before the next change.
  if (!file.revisionTracked) WriteOutReferencesOfNow(engine);
}

bool ChecksumsWrittenOutNow(const ModelEngine& engine) {
  const ProjectFileState& file = engine.project.file;
  const ProjectFileState::DocumentCrcKept& kept = file.documentCrc;
  return file.revisionTracked && kept.known && kept.revision == file.revision &&
         kept.libraryChanges == engine.gsd.libraryChanges;
}

void ProjectReplacedByLoad(ModelEngine& engine) {
  ProjectFileState& file = engine.project.file;
  file.referenceIsNow = false;
  // What a missing file's checksum is held for is the records as they are:
  // the load may change those of the master systems it keeps (a bus they
  // share), and their count must not tell them apart by the load alone.
  TakePendingRecordsStandIns(engine);
  ++file.revision;
}

}  // namespace pb
