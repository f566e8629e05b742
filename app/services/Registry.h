// The user's preferences and the status word for a hosting program, kept in
// one per-user settings file (INI format, in the user's configuration folder)
// chosen by the edition code; and the program's data folder.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

// Value types of ReadRegistryKey / WriteRegistryKey.
enum RegistryType : int16_t { RegText = 0, RegNumber = 1 };

// The key below which the values of an edition live, such as
// "SOFTWARE\ZEP\Ferrix Trellan for Profibus".
QString RegistryKeyPath(int16_t oemVariant);
// The settings file of the current edition.
QString RegistryFilePath();

// The text (RegText) or the 32-bit number (RegNumber) of the value; a missing
// value is created with the empty text or 0 and that default is returned. Any
// other type reads nothing and gives an invalid QVariant.
QVariant ReadRegistryKey(const QString& name, int16_t type);
// True when written (and for another type, where nothing is written); false
// when the settings file cannot be written. Texts are stored without leading
// and trailing blanks; a number that cannot be converted is stored as 0.
bool WriteRegistryKey(const QString& name, const QVariant& value, int16_t type);

// The status word "Status" that a hosting program reads, and the writes the
// program makes to it.
enum class StatusEvent {
  Start,                 // 0
  ProjectOpened,         // 1
  Edited,                // (S And &H1B) Or &H09
  SavedNotDownloaded,    // (S And &H1B) Or &H11
  SavedOrDownloaded,     // (S And &H1B) Or &H10
  SetupFailed,           // (S And &H1B) Or &H104
  OpenFailed,            // (S And &H1B) Or &H204
  CommandField1Refused,  // (S And &H1B) Or &H304
  CommandField2Refused,  // (S And &H1B) Or &H404
  ProgramEnd,            // (S And &H18) Or &H02
};
uint32_t NextStatus(uint32_t current, StatusEvent event);
// Reads "Status", applies the event and writes it back; a word that the event
// leaves as it is stored is not written again.
bool WriteStatus(StatusEvent event);
// While one lives, status writes are kept and applied in their order with one
// read and at most one write when the last one ends: a command that edits
// many stations in turn reports itself once.
class HeldStatusWrites {
 public:
  HeldStatusWrites();
  ~HeldStatusWrites();
  HeldStatusWrites(const HeldStatusWrites&) = delete;
  HeldStatusWrites& operator=(const HeldStatusWrites&) = delete;
};

// Finds (and creates) the data folder: the configured DefaultProjectPath when
// it can be made, else the standard folder below the user's documents folder;
// creates its "projects" and "GSD" folders and stores it in
// Globals().DefaultProjectFolder. Empty when no folder could be found.
QString CreateDeafultProjectFolder();
