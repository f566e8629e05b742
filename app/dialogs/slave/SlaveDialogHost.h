// What the slave properties dialog needs of the bus view that opened it: the
// window to centre over, its hot-standby state, and the updates its OK makes
// to the station's picture, bus line, name label and station list rows. The
// bus view implements it; tests give a small one of their own.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

class SlaveDialogHost {
 public:
  virtual ~SlaveDialogHost() = default;

  // The bus view's window (placement and the refresh after OK).
  virtual QWidget* HostWindow() = 0;

  // Whether the view's master runs as hot-standby master (1) or not (0).
  virtual int16_t HotStandbyActive() const = 0;
  virtual void SetHotStandbyActive(int16_t value) = 0;

  // The station of picture `pictureIndex` now has `address` and `name`: its
  // picture record, bus-line record, title and tool tip follow.
  virtual void RenameStation(int pictureIndex, int32_t address, const QString& name) = 0;
  // The label with the selected station's name.
  virtual void ShowStationName(const QString& caption, const QString& toolTip) = 0;
  // The station list's row of `from` moves to the row of `to` (cells and
  // record); the old row is left empty. The pictures are rearranged when the
  // view keeps them arranged.
  virtual void MoveStationRow(int32_t from, int32_t to) = 0;
  // Cells of a station list row: the designation, and the comment as the
  // slave keeps it (the row shows it on one line).
  virtual void SetStationRowName(int32_t address, const QString& name) = 0;
  virtual void SetStationRowComment(int32_t address, const QString& comment) = 0;

  // The refusal of a station address that a station of another master
  // system of the shared bus holds, naming it; empty where the view cannot
  // name it.
  virtual QString HeldAddressText(int32_t /*address*/) const { return {}; }
};
