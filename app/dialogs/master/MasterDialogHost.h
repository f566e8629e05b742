// What the master properties dialog needs of the bus view that opened it:
// its caption and place, its master address, the master's station picture
// (title, picture, tool tip, record), the master's bus line record, the
// station list's rows and the view's hot-standby state.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

class MasterDialogHost {
 public:
  virtual ~MasterDialogHost() = default;

  // The view's place in twips within the main window's client area.
  virtual QRect ViewTwips() const = 0;
  virtual void SetViewCaption(const QString& caption) = 0;
  virtual void SetMasterAddress(int32_t address) = 0;

  // The master's station picture at a picture index.
  virtual void ChangeMasterTitle(int16_t pictureIndex, const QString& title) = 0;
  virtual void ChangeMasterPicture(int16_t pictureIndex, const QString& pictureFile) = 0;
  // The picture's tool tip: its whole title, of the address and the name.
  virtual void SetMasterToolTip(int16_t pictureIndex, int32_t address, const QString& name) = 0;
  // Whether the picture carries a station record.
  virtual bool HasMasterRecord(int16_t pictureIndex) const = 0;
  // The picture's record takes the name and address, and the master's bus
  // line record (when it has one) the address.
  virtual void UpdateMasterRecords(int16_t pictureIndex, int32_t address, const QString& name) = 0;

  // The station list: the row of `from` moves to `to` (record and cells),
  // the name and comment cells of a station's row.
  virtual void MoveStationRow(int32_t from, int32_t to) = 0;
  virtual void SetStationRowName(int32_t address, const QString& name) = 0;
  virtual void SetStationRowComment(int32_t address, const QString& comment) = 0;

  // Whether the view's master runs as hot-standby master (1) or not (0).
  virtual int16_t HotStandbyActive() const = 0;
  virtual void SetHotStandbyActive(int16_t active) = 0;

  // The refusal of a station address that a station of another master
  // system of the shared bus holds, naming it; empty where the view cannot
  // name it.
  virtual QString HeldAddressText(int32_t /*address*/) const { return {}; }
};
