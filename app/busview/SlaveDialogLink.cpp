/*
 * Opens the property dialog of a slave and gives the dialog a way back into the bus view. Open
 * passes this object to the dialog, and the remaining methods read the view or carry a changed
 * address, name or comment into it. A station is named in two ways here: by picture index for its
 * picture and bus line, and by address for its row in the station list, where the row number is
 * the address.
 */
#include "busview/SlaveDialogLink.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/BusAddresses.h"
#include "busview/BusViewForm.h"
#include "busview/StationRecords.h"
#include "busview/StationRows.h"
#include "busview/StationSelection.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/RowSelection.h"
#include "services/TrellanXml.h"

// Index 0 means no station; that, an empty picture and a master all end here without a message.
void SlaveDialogLink::OpenSlaveProperties(int index) {
  const StationPicture* picture = index != 0 ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) return;
  // A copy, because RenameStation writes into the picture's own tag while the dialog can be open.
  const StationTag tag = *picture->tag;
  const int32_t rc = PbCore::Instance().PBCORE_SetActiveSlave(view_.PBNo(), tag.address);
  // The message does not end the method: the dialog still opens after a refusal.
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
    MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgExclamation, LngText("/Error/ErrorGeneral"));
  const TreLLAN* main = TreLLAN::Instance();
  // Reached after the slave was made active, so in this state the call changes the engine's
  // current slave but opens no dialog.
  if (main != nullptr && main->MonitorModify) return;
  Open(tag.gsdFile, static_cast<int16_t>(tag.address), static_cast<int16_t>(index), true);
}

void SlaveDialogLink::Open(const QString& gsdFile, int16_t address, int16_t index, bool changeable) {
  // The dialog's set-up puts the pointer back.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The dialog is modal and lives on the stack, so the pointer to this link is needed only until
  // exec returns. It is filled before it is shown.
  PropertyDPSlave dialog(&host_.Window());
  dialog.GetDataFromMainForm(gsdFile, address, view_.PBNo(), index, this, changeable);
  dialog.exec();
}

QWidget* SlaveDialogLink::HostWindow() {
  return &host_.Window();
}

int16_t SlaveDialogLink::HotStandbyActive() const {
  return view_.HotStandbyActive;
}

void SlaveDialogLink::SetHotStandbyActive(int16_t value) {
  view_.HotStandbyActive = value;
}

// The address is held in both the picture's tag and the bus line's tag, and the title and tooltip
// are made from it; all change together or the view would contradict itself. The picture index
// stays the same. The station list is left to MoveStationRow and SetStationRowName.
void SlaveDialogLink::RenameStation(int pictureIndex, int32_t address, const QString& name) {
  StationPicture* picture = host_.Picture(pictureIndex);
  if (picture == nullptr) return;
  if (picture->tag) {
    picture->tag->address = address;
    picture->tag->name = name;
  }
  if (BusLine* line = host_.ProfibusLine(pictureIndex)) line->Tag.address = address;
  if (NodeGlyph* glyph = picture->glyph) glyph->ChangeTitel(SlavePictureTitle(address, name));
  picture->SetToolTip(address, name);
  host_.UpdateLines();
}

void SlaveDialogLink::ShowStationName(const QString&, const QString&) {
  // The selection owner names the selected station everywhere (the label as
  // it cuts names, the station list's row at the new address, the engine's
  // current slave); the dialog's own caption would cut the name shorter.
  host_.Selection().Refresh();
}

void SlaveDialogLink::MoveStationRow(int32_t from, int32_t to) {
  QTreeWidgetItem* source = view_.MasterListView->topLevelItem(from);
  QTreeWidgetItem* target = view_.MasterListView->topLevelItem(to);
  // Row numbers are addresses: a change from 5 to 9 moves row 5 to row 9. The highlight is read
  // before the move, while the source row still has it. The leading :: calls the free function;
  // without it the name would mean this method.
  if (source != nullptr && target != nullptr) {
    // The highlighted row moves with the station: the list highlights it at
    // its new address, not the row it left empty.
    const bool highlighted = view_.MasterListView->currentItem() == source || source->isSelected();
    ::MoveStationRow(source, target);
    if (highlighted) SelectRow(view_.MasterListView, target);
  }
  // Runs even when either row was missing.
  if (view_.MenuOptionArrangeIconEverOn != nullptr && view_.MenuOptionArrangeIconEverOn->isChecked())
    host_.ArrangeIcons();
}

void SlaveDialogLink::SetStationRowName(int32_t address, const QString& name) {
  // topLevelItem answers null for an address outside the list, and then nothing is written.
  if (QTreeWidgetItem* row = view_.MasterListView->topLevelItem(address)) row->setText(2, ReadableBeginning(name));
}

void SlaveDialogLink::SetStationRowComment(int32_t address, const QString& comment) {
  if (QTreeWidgetItem* row = view_.MasterListView->topLevelItem(address)) row->setText(4, CommentCell(comment));
}

QString SlaveDialogLink::HeldAddressText(int32_t address) const {
  return AddressHeldElsewhereText(view_.pbNo, address);
}
