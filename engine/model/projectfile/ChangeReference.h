// What the change test compares with, kept cheap for the catalog changes:
// the CRC-32 of the project's document as the project wrote it when last
// written out, kept with the count of the calls that may have changed the
// project since. A catalog change with nothing changed since needs no second
// write-out to know the project is as loaded or saved, and the reference it
// leaves standing for the project as it is then is written out only when a
// call is about to change the project, or the change test asks.
//
// The count moves with every call that may change the project (the calls'
// barrier says which only read it). Until the first call through the barrier
// (a client of the typed core, as the unit tests are) the project may change
// behind any call's back: every ask writes the project out. The change test
// itself always writes the project out.
#pragma once

#include <cstdint>

namespace pb {

struct ModelEngine;

// Called by a call that may change the project, before it does: a
// reference that stands for the project as it is now is written out first,
// and the count of changes moves on.
void ProjectEditBegins(ModelEngine& engine);
// Called by a call that only reads the project: from now on every change
// comes through the barrier.
void ProjectReadBegins(ModelEngine& engine);

// The CRC-32 of what a save with the saved file's fields (file.saved, which
// must be there) would write now, written out now and kept.
uint32_t SavedDocumentCrc(ModelEngine& engine);
// After a load or a remembered save that wrote (or read) `crc` as that
// document: kept for the asks before anything changes.
void KeepSavedDocumentCrc(ModelEngine& engine, uint32_t crc);

// The change test: whether the project writes what its reference holds,
// unchanged since its load or save (file.saved must be there). The project
// is written out: a change behind the calls' back counts too.
bool ProjectWritesItsReference(ModelEngine& engine);
// The same, where the CRC kept serves while no call changed the project or
// the library since it was written out (the catalog changes' ask).
bool ProjectWroteItsReferenceWhenLastAsked(ModelEngine& engine);

// A catalog change that changed nothing the project writes (no master
// system names the file): a CRC kept before it (with the library's count of
// changes `libraryChangesBefore`) stays the project's.
void CatalogChangedNothingWritten(ModelEngine& engine, uint64_t libraryChangesBefore);

// Whether a CRC is kept for the project as it is now, which a catalog change
// that changes nothing the project writes leaves standing
// (CatalogChangeWroteTheSame): only then is it worth weighing whether it did.
bool DocumentCrcKeptForNow(const ModelEngine& engine);

// After a catalog change the project followed without changing anything it
// writes: the CRC kept from before it (the library then at
// `libraryChangesBefore`) is the project's still, and the references stand
// as they stood. So the next change writes nothing out for them. False, with
// nothing done, where no CRC was kept for the project as it was: the change
// is then CatalogChangeTaken's.
bool CatalogChangeWroteTheSame(ModelEngine& engine, uint64_t libraryChangesBefore);

// After a catalog change that changed what the project writes, as a load
// with the catalog as it is now would read it: the count moves on, and
// (`unchanged`) the project as it is now is the change test's reference,
// not written out before a call changes the project.
void CatalogChangeTaken(ModelEngine& engine, bool unchanged);

// Whether the project was written out since the last call that may have
// changed it or the library: each master system's UINT32ChkSum is then the
// checksum its records give, where they could be built.
bool ChecksumsWrittenOutNow(const ModelEngine& engine);

// A load that replaces the project's references (and changes the project):
// the count moves on; nothing stands for the project as it was.
void ProjectReplacedByLoad(ModelEngine& engine);

}  // namespace pb
