// A change of the GSD catalog with a project open, one call each, as a load
// is one call: the library changes, the master systems the change concerns
// are brought in line with the catalog as it is now (BringIntoLineWithCatalog),
// the notes of what that changed join the load notes, and a project that was
// as loaded or saved stays so where the step changed nothing a note names, as
// a load with the catalog as it is now would read it.
//
// What each costs: the library's own work (a file read and checked), and
// where master systems name the file, the catalog step for those (their
// stations' values, their rules found again, the bus times of their buses).
// Where no master system names the file nothing of the project is walked.
// The project's document is not written out for the change test: the CRC
// kept from its last ask serves while no call changed the project, and the
// reference the change leaves is written out only when a later call is
// about to change the project (ChangeReference.h). A file installed anew
// over its entry whose step changes nothing the project writes leaves the
// CRC kept before it the project's: nothing is written out after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "gsd/GsdLibrary.h"

namespace pb {

struct ModelEngine;

// Installs the GSD file at `path` (InstallGsd's answer). A file of a name
// installed already takes that entry's place: one entry per file name, which
// every lookup and every call finds.
GsdAnswer InstallIntoCatalog(ModelEngine& engine, std::string_view path);

// Removes the entry of that file name: 1; -1 not installed; -9 used by the
// project (DeInstallGsd). A file the project does not use changes nothing
// of it.
int32_t RemoveFromCatalog(ModelEngine& engine, std::string_view fileName);

// Empties the catalog: 1. Each station keeps what it holds, marked while its
// file is missing; the bus times of each master system whose stations'
// timing goes missing wait for the files as they stand (GsdWaits.h).
int32_t EmptyCatalog(ModelEngine& engine);

}  // namespace pb
