/*
 * Carries out on the bus view what the master's properties dialog asks for: it opens the dialog
 * with itself as the host, and the dialog's calls then reach the picture, bus line, station list
 * and view fields. It keeps no copies, so view and host must outlive it. Pictures and lines are
 * looked up by picture index on each call, list rows by bus address. An address change touches the
 * view's address, the records and the list row through separate methods, so a caller has to cover
 * them all.
 */
#include "busview/MasterDialogView.h"

#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/BusAddresses.h"
#include "busview/BusViewForm.h"
#include "busview/StationRecords.h"
#include "busview/StationRows.h"
#include "busview/StationSelection.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "services/Conversions.h"
#include "services/OutsideText.h"

void MasterDialogView::Open(int16_t pictureIndex) {
  Open(pictureIndex, !view_.IsOnlineFlag);
}

void MasterDialogView::Open(int16_t pictureIndex, bool changeable) {
  const StationPicture* picture = host_.Picture(pictureIndex);
  // A missing picture or record leaves the file name empty; the dialog is opened all the same.
  const QString gsd = picture && picture->tag ? picture->tag->gsdFile : QString();
  PropertyDPMaster::OpenFor(*this, view_.PBNo(), pictureIndex, view_.MasterBusAddr, gsd,
                            changeable ? int16_t(-1) : int16_t(0));
}

QRect MasterDialogView::ViewTwips() const {
  // A widget's geometry is relative to its parent, so when the window sits inside a frame, the
  // frame's place and size are the ones that count.
  const QWidget* frame = host_.Window().parentWidget() ? host_.Window().parentWidget() : &host_.Window();
  const QRect r = frame->geometry();
  return {PixelsToTwips(r.left()), PixelsToTwips(r.top()), PixelsToTwips(r.width()), PixelsToTwips(r.height())};
}

void MasterDialogView::SetViewCaption(const QString& caption) {
  ShowBusTitle(view_, host_.Window(), caption);
}

void MasterDialogView::SetMasterAddress(int32_t address) {
  host_.SetMasterAddress(address);
}

void MasterDialogView::ChangeMasterTitle(int16_t pictureIndex, const QString& title) {
  if (NodeGlyph* glyph = host_.NodeGlyphAt(pictureIndex)) glyph->ChangeTitel(title);
}

void MasterDialogView::ChangeMasterPicture(int16_t pictureIndex, const QString& pictureFile) {
  StationPicture* picture = host_.Picture(pictureIndex);
  // Without a glyph the stored path stays as it was too, so that it does not name a picture that
  // was not put up.
  if (picture == nullptr || picture->glyph.isNull()) return;
  picture->glyph->ChangePicture(pictureFile);
  picture->picturePath = pictureFile;
}

void MasterDialogView::SetMasterToolTip(int16_t pictureIndex, int32_t address, const QString& name) {
  StationPicture* picture = host_.Picture(pictureIndex);
  if (picture == nullptr) return;
  picture->SetToolTip(address, name);
}

bool MasterDialogView::HasMasterRecord(int16_t pictureIndex) const {
  const StationPicture* picture = host_.Picture(pictureIndex);
  return picture != nullptr && picture->tag.has_value();
}

void MasterDialogView::UpdateMasterRecords(int16_t pictureIndex, int32_t address, const QString& name) {
  bool moved = false;
  if (StationPicture* picture = host_.Picture(pictureIndex); picture && picture->tag) {
    // Compared before the record is overwritten: going from address 2 to 5 counts as moved, while
    // a change of name alone does not and leaves the list's selection untouched.
    moved = picture->tag->address != address;
    picture->tag->address = address;
    picture->tag->name = name;
  }
  if (BusLine* line = host_.ProfibusLine(pictureIndex); line && line->Tag.kind != LineTag::Kind::None)
    line->Tag.address = address;
  // The selected master's row has moved to its new address: the list
  // highlights it there, not the row it left empty.
  if (moved && host_.Selection().Selected() == pictureIndex) host_.Selection().ShowSelectedRow();
}

void MasterDialogView::MoveStationRow(int32_t from, int32_t to) {
  QTreeWidget* list = view_.MasterListView;
  QTreeWidgetItem* source = list ? list->topLevelItem(from) : nullptr;
  QTreeWidgetItem* target = list ? list->topLevelItem(to) : nullptr;
  // An address outside the list, negative ones included, yields no item, and then neither row is
  // changed.
  if (source == nullptr || target == nullptr) return;
  ::MoveStationRow(source, target);
  list->update();
}

void MasterDialogView::SetStationRowName(int32_t address, const QString& name) {
  // The address is the row index counted from 0, so address 5 is the sixth row.
  if (QTreeWidgetItem* row = view_.MasterListView ? view_.MasterListView->topLevelItem(address) : nullptr)
    row->setText(2, ReadableBeginning(name));
}

void MasterDialogView::SetStationRowComment(int32_t address, const QString& comment) {
  if (QTreeWidgetItem* row = view_.MasterListView ? view_.MasterListView->topLevelItem(address) : nullptr)
    row->setText(4, CommentCell(comment));
}

int16_t MasterDialogView::HotStandbyActive() const {
  return view_.HotStandbyActive;
}

QString MasterDialogView::HeldAddressText(int32_t address) const {
  return AddressHeldElsewhereText(view_.pbNo, address);
}

void MasterDialogView::SetHotStandbyActive(int16_t active) {
  // Any value but 0 lowers the limit: 1 gives 124 slaves, and 0 brings back 125.
  view_.HotStandbyActive = active;
  // The partner of a hot-standby master takes one slave's address.
  view_.MaxSlaves = active != 0 ? 124 : 125;
}
