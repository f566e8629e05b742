// The engine look-ups that building a station of a bus view needs, shared by
// the view of a loaded project and by the stations added from the catalog:
// master and GSD properties read through the transfer buffer, the current GSD
// file by name, and the station list's row of an address.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "pbcore.h"
#include "services/TrellanXml.h"

struct BusViewParts;

// GSD property ids of the keywords a station picture shows.
inline constexpr int32_t kGsdVendorName = 2;
inline constexpr int32_t kGsdModelName = 3;
inline constexpr int32_t kGsdBitmapDevice = 7;

// Picture colours: a station picture's normal background (the tool-tip
// colour) and the background of the selected one (the desktop colour).
inline constexpr uint32_t kNormalPictureColor = 0x80000018;
inline constexpr uint32_t kSelectedPictureColor = 0x80000001;
// The frame of a station without a state to show: light grey.
inline constexpr int16_t kGreyFrame = 4;

// True when the binding has already taken the fatal path for this result.
inline bool EngineFailedFatally(int32_t rc) {
  return rc == PBCORE_ERR_ENGINE_EXCEPTION;
}

// Makes the slave at `address` of master system pbNo the engine's current
// slave, which the station commands act on; false when the engine refused
// (the user is told) or failed fatally.
bool MakeSlaveCurrent(int32_t pbNo, int32_t address);

// Whether master system n works with a hot-standby master (1) or not (0),
// with the hot-standby functions on: as the command line sets it, else as
// the master's setting says, a failed read counting as none. nullopt when the
// engine failed fatally.
std::optional<int16_t> HotStandbyInEffect(int32_t n);

// A transfer text for a call that only answers: blanks over the whole room.
QString EngineBlanks();

// The answer of a GET of a master property, or nullopt when the engine did
// not answer 1.
std::optional<QString> MasterProperty(int16_t n, int32_t id);
int32_t SetMasterProperty(int16_t n, int32_t id, const QString& value);

// A station whose GSD file lacks the baud rate of master system pbNo: with
// the user's consent the master takes the rate the engine proposes (the
// highest one every station supports that is not above the present rate), so
// that the station can be added or pasted. What the question's Yes changes
// stays only once the station is in: should the engine refuse the station at
// the new rate, everything the rate change did (the rate of each master
// system of the bus, the bus times reckoned for it) goes back. Under a
// HeldMasterUndoPoint the command that holds it puts the rate back.
class BaudRateForStation {
 public:
  explicit BaudRateForStation(int16_t pbNo) : pbNo_(pbNo) {}
  // Asks whether the master may change to `proposedCode`, naming the station
  // ("name (address)") and both rates, and sets it. True once the master
  // runs at that rate; a No changes nothing, a refusal is told.
  bool Agreed(const QString& station, const QString& proposedCode);
  // The engine refused the station at the new rate: the project goes back to
  // what it was before the question, and `refusal` (why the station was not
  // placed) is shown with where the rate stands now. Under a held undo point
  // `refusal` is shown alone: the command holding it says what it put back.
  void TakeBack(const QString& refusal);

 private:
  int16_t pbNo_;
  // The rates as the master dialog's list names them: before the question
  // and the one taken.
  QString present_;
  QString proposed_;
};

// The engine's undo point of every master system (PBCORE_SaveMasterProp),
// held by a command of many steps (a network scan's adoption) from before its
// first step, so that a step that fails takes every step back at once. While
// it is held, a step that would take the point itself (the rate question)
// leaves the one copy the engine keeps alone, and leaves putting back to the
// command that holds it.
class HeldMasterUndoPoint {
 public:
  // Takes the point of the project as it stands.
  explicit HeldMasterUndoPoint(int16_t pbNo);
  ~HeldMasterUndoPoint();
  HeldMasterUndoPoint(const HeldMasterUndoPoint&) = delete;
  HeldMasterUndoPoint& operator=(const HeldMasterUndoPoint&) = delete;
  // The engine's answer to taking it: 0 when it did; a refusal leaves the
  // point unheld, its reason with the engine.
  int32_t Taken() const { return taken_; }
  // Puts the project back as it was when the point was taken, the notes of
  // the changes with them: the engine's answer.
  int32_t PutBack() const;
  // True while a command holds a point it took.
  static bool Held();

 private:
  int32_t taken_;
};

// Makes the GSD file of that name current: its station type (1 master,
// 0 slave), or a negative result when it is not installed. The catalog path
// goes to `path` when the file was found.
int32_t SetCurrentGsd(const QString& file, QString* path = nullptr);

// A keyword of the current GSD file, or nullopt when the engine did not
// answer 1.
std::optional<QString> GsdProperty(int32_t id);

// The picture file of a slave whose GSD file is the current one: its own
// device picture, else its family's (by its catalog path); the default slave
// picture when the GSD file names none.
QString SlavePictureFile(const QString& catalogPath);
// The default slave picture: a station whose GSD file is not installed has
// no picture of its own.
QString DefaultSlavePictureFile();

// The picture file of a master station: appPath followed by the settings text
// of "HotMasterBitmap" for a hot-standby master, else of "MasterBitmap".
QString MasterPictureFile(const QString& appPath, bool hotStandby);

// Fills the station list's row of an address (the row is address + 1 of the
// design, index `address` here): its record in the row's data, and the kind,
// name, vendor and comment cells. An address without a row is passed over.
void WriteStationRow(BusViewParts& view, int32_t address, const QString& rowRecord, const QString& type,
                     const QString& name, const QString& vendor, const QString& comment);
