// The bus view as its master's properties dialog sees it: the view's place
// and caption, the master's picture with its record, the master's bus line
// and the station list's rows.
#pragma once

#include <cstdint>

#include "dialogs/master/MasterDialogHost.h"

class BusViewHost;
struct BusViewParts;

class MasterDialogView : public MasterDialogHost {
 public:
  MasterDialogView(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Opens the properties of the master on picture `pictureIndex`, read-only
  // while the view is online.
  void Open(int16_t pictureIndex);
  // The same, changeable or read-only as the caller says.
  void Open(int16_t pictureIndex, bool changeable);

  QRect ViewTwips() const override;
  void SetViewCaption(const QString& caption) override;
  void SetMasterAddress(int32_t address) override;
  void ChangeMasterTitle(int16_t pictureIndex, const QString& title) override;
  void ChangeMasterPicture(int16_t pictureIndex, const QString& pictureFile) override;
  void SetMasterToolTip(int16_t pictureIndex, int32_t address, const QString& name) override;
  bool HasMasterRecord(int16_t pictureIndex) const override;
  void UpdateMasterRecords(int16_t pictureIndex, int32_t address, const QString& name) override;
  void MoveStationRow(int32_t from, int32_t to) override;
  void SetStationRowName(int32_t address, const QString& name) override;
  void SetStationRowComment(int32_t address, const QString& comment) override;
  int16_t HotStandbyActive() const override;
  void SetHotStandbyActive(int16_t active) override;
  QString HeldAddressText(int32_t address) const override;

 private:
  BusViewParts& view_;
  BusViewHost& host_;
};
