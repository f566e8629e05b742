// The bus view's side of the slave properties dialog: opening it for the
// slave of a picture, and the changes the dialog's OK makes to the view (the
// picture's record, title and tool tip, the bus line's record and the
// station-list rows; the selected station is shown afresh by the selection).
#pragma once

#include <QString>

#include <cstdint>

#include "dialogs/slave/SlaveDialogHost.h"

class BusViewHost;
struct BusViewParts;

class SlaveDialogLink : public SlaveDialogHost {
 public:
  SlaveDialogLink(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Object properties of the slave on picture `index`: the properties dialog
  // offline; nothing while monitor mode is on (the slave's monitor window
  // takes that place).
  void OpenSlaveProperties(int index);
  // The dialog set up for the slave of that picture and shown modally; the
  // caller has made the slave the engine's current slave.
  void Open(const QString& gsdFile, int16_t address, int16_t index, bool changeable);

  QWidget* HostWindow() override;
  int16_t HotStandbyActive() const override;
  void SetHotStandbyActive(int16_t value) override;
  void RenameStation(int pictureIndex, int32_t address, const QString& name) override;
  void ShowStationName(const QString& caption, const QString& toolTip) override;
  void MoveStationRow(int32_t from, int32_t to) override;
  void SetStationRowName(int32_t address, const QString& name) override;
  void SetStationRowComment(int32_t address, const QString& comment) override;
  QString HeldAddressText(int32_t address) const override;

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
