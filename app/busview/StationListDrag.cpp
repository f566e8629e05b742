/*
 * Drag and drop for the rows of the station list. A drag started on an occupied row stores a text
 * made of fields separated by '@'; drag-over reads that text to choose the cursor, and the drop
 * uses its first field to pick a handler. The text does not name the source row: moves and copies
 * take it from view_.MasterLVItem, which therefore has to stay as set at the start of the drag.
 * Moves and copies go to the engine first, and rows, pictures and bus lines follow once it has
 * accepted. Each handler returns whether CommonTail is to run, which is not the same as whether a
 * station changed.
 */
#include "busview/StationListDrag.h"

#include <QAction>
#include <QMimeData>
#include <QScrollBar>
#include <QStringList>
#include <QTreeWidget>

#include <optional>

#include "NodeGlyph.h"
#include "busview/BusAddresses.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MonitorMode.h"
#include "busview/StationClipboard.h"
#include "busview/StationEngine.h"
#include "busview/StationListWidget.h"
#include "busview/StationRows.h"
#include "busview/StationSelection.h"
#include "mainwindow/TreLLAN.h"
#include "services/ErrorDef.h"
#include "services/ListViewHelpers.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/RowSelection.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kEffectNone = 0;
constexpr int kEffectCopy = 1;
constexpr int kEffectMove = 2;
// Compared for equality, not tested as a bit, so Ctrl held together with another modifier counts
// as a move.
constexpr int16_t kCtrlAlone = 2;
// The band at the top and the bottom edge of the rows in which a drag
// scrolls the list (twips).
constexpr float kScrollBand = 100;
// Where a slave from the catalog and a copied slave first appear on the
// canvas (twips); arranging moves them along the bus line.
constexpr float kCatalogSlaveX = 1500;
constexpr float kCatalogSlaveY = 1500;
constexpr double kCopiedSlaveX = 3500;
constexpr float kCopiedSlaveY = 1500;

// The first two kinds come from the catalog, the next two from a row of a station list. The whole
// first field is compared, so "MasterMove@..." is not taken for "Master". Module kinds are refused
// by the list.
const QString kMaster = QStringLiteral("Master");
const QString kDevice = QStringLiteral("Device");
const QString kMasterMove = QStringLiteral("MasterMove");
const QString kDeviceMove = QStringLiteral("DeviceMove");
const QString kModule = QStringLiteral("Module");
const QString kModuleMove = QStringLiteral("ModuleMove");

// A device from the catalog: "Master@file@vendor" or "Device@file@name",
// with a GSD file name that names no path and, for a slave, a name.
struct CatalogText {
  bool master = false;
  QString gsdFile;
  QString name;

  // Returns nothing for a text that breaks one of the rules above. split() yields at least one
  // field even for an empty text, so first() has an element to read.
  static std::optional<CatalogText> Parse(const QString& text) {
    const QStringList fields = text.split(QLatin1Char('@'));
    CatalogText device;
    device.master = fields.first() == kMaster;
    if (!device.master && fields.first() != kDevice) return std::nullopt;
    if (fields.size() < (device.master ? 2 : 3)) return std::nullopt;
    device.gsdFile = fields[1];
    if (device.gsdFile.trimmed().isEmpty() || device.gsdFile.contains(QLatin1Char('/')) ||
        device.gsdFile.contains(QLatin1Char('\\')))
      return std::nullopt;
    device.name = fields.mid(2).join(QLatin1Char('@'));
    if (!device.master && device.name.isEmpty()) return std::nullopt;
    return device;
  }
};

}  // namespace

// ---------------------------------------------------------------- drag start

void StationListDrag::MasterListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) {
  if (Data == nullptr || AllowedEffects == nullptr) return;
  if (MonitorModeOn()) {
    *AllowedEffects = kEffectNone;
    return;
  }
  // StationList::Connect has just set this to the pressed row. It stays the source row that the
  // drop reads later.
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (row == nullptr || row->text(0).isEmpty()) return;

  std::optional<StationDragText> drag;
  if (!RowIsFree(row)) {
    const int index = RowPictureIndex(row);
    const StationPicture* picture = host_.Picture(index);
    if (picture != nullptr && picture->tag && KindOfRow(row) != RowKind::Free) {
      // The bus number goes into the text so that the drag-over and the drop can refuse a station
      // that comes from another bus.
      drag = StationDragText{KindOfRow(row) == RowKind::Master, picture->tag->gsdFile, row->text(2),
                             static_cast<int32_t>(view_.pbNo)};
    }
  }
  // Cleared also when there is nothing to drag, so a free row or a station without a tagged
  // picture leaves no text behind and the effect is none.
  Data->clear();
  if (!drag) {
    *AllowedEffects = kEffectNone;
    return;
  }
  drag->Store(*Data);
}

// ---------------------------------------------------------------- drag over

void StationListDrag::MasterListView_OLEDragOver(const QMimeData& Data, int* Effect, int16_t Shift, float X, float Y) {
  (void)X;
  if (Effect == nullptr || MonitorModeOn()) return;
  auto* control = qobject_cast<StationListWidget*>(view_.MasterListView);
  if (control != nullptr) {
    // With the rows starting at 300, a Y of 400 still scrolls up and 401 does not. In a list too
    // low for both bands the upper one wins. Direction 0 is passed on as well, so that
    // KeepScrolling learns when the pointer has left a band.
    int direction = 0;
    if (Y <= control->RowsTop() + kScrollBand)
      direction = -1;
    else if (Y >= control->RowsBottom() - kScrollBand)
      direction = 1;
    control->ScrollOneLine(direction);
    control->KeepScrolling(direction);
  }

  const QString text = DroppedText(Data);
  if (text.isEmpty()) {
    *Effect = kEffectNone;
    return;
  }
  // Whether the row under the pointer is free is not looked at here; the drop handlers decide
  // that. A kind not handled below leaves *Effect as the caller set it, which is -1 from
  // StationList::Connect.
  const QString kind = text.section(QLatin1Char('@'), 0, 0);
  const bool hasMaster = view_.NumberOfMaster != 0;
  if (kind == kMaster || kind == kDevice) {
    // A master is wanted only while the bus has none, a slave only once it has one: the two flags
    // must differ. For a slave on a bus with a master this is false != true, so it is wanted.
    const bool wanted = (kind == kMaster) != hasMaster;
    *Effect = wanted && CatalogText::Parse(text) ? kEffectCopy : kEffectNone;
  } else if (kind == kDeviceMove || kind == kMasterMove) {
    const std::optional<StationDragText> drag = StationDragText::Parse(text);
    if (!hasMaster || !drag || drag->pbNo != view_.pbNo)
      *Effect = kEffectNone;
    else if (drag->master)
      *Effect = kEffectMove;
    else
      // The cursor shows what the drop will do: a copy with Ctrl alone.
      *Effect = Shift == kCtrlAlone ? kEffectCopy : kEffectMove;
  } else if (kind == kModule || kind == kModuleMove) {
    *Effect = kEffectNone;
  }
}

// ---------------------------------------------------------------- drop

void StationListDrag::MasterListView_OLEDragDrop(const QMimeData& Data, int16_t Shift, float X, float Y) {
  if (MonitorModeOn()) return;
  LvHitTestInfo hit;
  HitTest(view_.MasterListView, X, Y, hit);
  QTreeWidgetItem* target = hit.item >= 0 ? view_.MasterListView->topLevelItem(hit.item) : nullptr;
  if (target == nullptr) return;
  const QString text = DroppedText(Data);
  if (text.isEmpty()) return;

  const QString kind = text.section(QLatin1Char('@'), 0, 0);
  // Stays true when no branch fits or a move text does not parse, so the tail runs in those cases
  // too. A handler returns false to skip it.
  bool tail = true;
  if (kind == kMaster && view_.NumberOfMaster == 0) {
    tail = DropCatalogMaster(text, target, X, Y);
  } else if (kind == kMasterMove) {
    if (const auto drag = StationDragText::Parse(text)) tail = DropMasterMove(*drag, target);
  } else if (view_.NumberOfMaster == 1 && kind == kDevice) {
    tail = DropCatalogSlave(text, target);
  } else if (view_.NumberOfMaster == 1 && kind == kDeviceMove) {
    if (const auto drag = StationDragText::Parse(text)) tail = DropSlaveMoveOrCopy(*drag, target, Shift);
  }
  if (tail) CommonTail();
}

// The text is parsed only as a check and handed on whole. The placing call's outcome is read from
// the view afterwards: the master is selected only if it is counted and its picture is in use.
bool StationListDrag::DropCatalogMaster(const QString& text, QTreeWidgetItem* target, float X, float Y) {
  if (!RowIsFree(target) || !CatalogText::Parse(text)) return true;
  host_.SetDragedDevicesToInnerProfibusFrame(text, X, Y, static_cast<int16_t>(RowAddress(target)));
  // The master placed is the selected station, as after a drop on the
  // graphic: its picture, its row and the commands that act on it.
  if (view_.NumberOfMaster != 0 && host_.PictureInUse(view_.MasterIndex)) host_.Selection().Select(view_.MasterIndex);
  return true;
}

// Moves the master to the address of the free target row. A refusal by the address check or the
// engine returns false before any row, picture or line is touched.
bool StationListDrag::DropMasterMove(const StationDragText& drag, QTreeWidgetItem* target) {
  QTreeWidgetItem* source = view_.MasterLVItem;
  // Only this view's master, dragged from its own row, moves.
  if (!RowIsFree(target) || drag.pbNo != view_.pbNo || source == nullptr || KindOfRow(source) != RowKind::Master)
    return true;
  const int32_t address = RowAddress(target);
  if (!AddressAccepted(address)) return false;

  PbCore& core = PbCore::Instance();
  const int32_t moved = core.PBCORE_MoveMaster(view_.pbNo, address);
  // A fatal engine failure gets no message here; any other negative result is shown with the
  // engine's reason.
  if (EngineFailedFatally(moved)) return false;
  if (moved < 0) {
    MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrChangeMasterAddr")), MsgInformation + MsgOkOnly,
           LngText("/Error/ErrorGeneral"));
    return false;
  }
  host_.SetMasterAddress(address);

  // Read before MoveStationRow works on the source row; the picture keeps this index, only its
  // address changes.
  const int index = RowPictureIndex(source);
  MoveStationRow(source, target);
  SelectRow(view_.MasterListView, target);
  // Without a current row the double click and the popup commands return early, until an event in
  // the list sets one again.
  view_.MasterLVItem = nullptr;
  view_.MasterListView->viewport()->update();

  StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture != nullptr && picture->tag) picture->tag->address = address;

  // The name is read back from the engine to build the new title. The move is already done at this
  // point, so a failed read is reported but still returns true.
  const int32_t read = core.PBCORE_GetSetMasterProperty(view_.pbNo, PBMASTER_NAME, PBCORE_PROPERTY_GET, EngineBlanks());
  if (read < 0) {
    MsgBox(LngText("/Error/ErrChangeMasterName"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return true;
  }
  const QString name = core.TransferLength() >= 0 ? core.TransferText() : QString();
  if (StationPicture* master = host_.Picture(view_.MasterIndex)) {
    master->glyph->ChangeTitel(StationTitle(address, name));
    master->SetToolTip(address, name);
  }
  // Without a picture in use there is no line to look up, and a line whose tag has no kind carries
  // no address to change.
  if (BusLine* line = picture != nullptr ? host_.ProfibusLine(index) : nullptr;
      line != nullptr && line->Tag.kind != LineTag::Kind::None)
    line->Tag.address = address;
  return true;
}

bool StationListDrag::DropCatalogSlave(const QString& text, QTreeWidgetItem* target) {
  if (target->text(0).isEmpty()) return true;
  const std::optional<CatalogText> device = CatalogText::Parse(text);
  if (RowIsFree(target) && device && !device->master) {
    // The slave is counted before it is added and taken back when the limit is passed: with
    // MaxSlaves at 3 and three slaves present, the count goes to 4, the message appears and it
    // returns to 3.
    view_.numberOfSlaves += 1;
    if (view_.numberOfSlaves > view_.MaxSlaves) {
      MsgBox(LngText("/Error/ErrMaxSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      view_.numberOfSlaves -= 1;
      return false;
    }
    host_.AddSlaveToBusView(RowAddress(target), device->gsdFile, device->name, kCatalogSlaveX, kCatalogSlaveY);
  }
  if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
  // PicIndex is taken as the newest picture, the one that AddSlaveToBusView has just made when a
  // slave was added.
  if (view_.PicIndex > 0 && host_.PictureInUse(view_.PicIndex)) {
    if (StationPicture* newest = host_.Picture(view_.PicIndex)) newest->box.SetVisible(true);
    if (BusLine* line = host_.ProfibusLine(view_.PicIndex)) line->BorderColor = 0;
  }
  view_.SlaveModuleListView->viewport()->update();
  view_.SelectedIndex = static_cast<int16_t>(view_.PicIndex);
  view_.OldIndex = 0;
  return true;
}

// Shared path of moving and copying a slave: the checks, then the engine's current slave, then the
// action, then the redrawing. Texts that do not fit this view return true and change nothing;
// failures from the clipboard step onward return false and skip the redrawing and the tail.
bool StationListDrag::DropSlaveMoveOrCopy(const StationDragText& drag, QTreeWidgetItem* target, int16_t Shift) {
  if (target->text(0).isEmpty() || !RowIsFree(target)) return true;
  QTreeWidgetItem* source = view_.MasterLVItem;
  if (source == nullptr) return false;
  // The text must name this view, and the row it came from must still show
  // a slave with its picture.
  if (drag.master || drag.pbNo != view_.pbNo || KindOfRow(source) != RowKind::Slave ||
      !host_.PictureInUse(RowPictureIndex(source)))
    return true;

  // A copy takes the engine's clipboard: a station cut before goes home
  // first, as before any other copy.
  if (Shift == kCtrlAlone && !StationClipboard::PutBackPendingCut()) return false;
  // Moving or copying acts on the engine's current slave.
  if (!MakeSlaveCurrent(view_.pbNo, RowAddress(source))) return false;
  if (!(Shift == kCtrlAlone ? CopySlave(target) : MoveSlave(target))) return false;

  if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
  if (BusLine* line = host_.ProfibusLine(view_.MasterIndex)) line->BorderColor = 0;
  if (BusLine* line = host_.ProfibusLine(view_.PicIndex)) line->BorderColor = 0;
  if (StationPicture* newest = host_.PictureInUse(view_.PicIndex) ? host_.Picture(view_.PicIndex) : nullptr)
    newest->box.SetVisible(true);
  host_.UpdateLines();
  if (view_.HScroll1->value() != 0) view_.HScroll1->setValue(0);
  return true;
}

// Gives the slave the address of the target row. The number of slaves stays the same, unlike in
// CopySlave.
bool StationListDrag::MoveSlave(QTreeWidgetItem* target) {
  QTreeWidgetItem* source = view_.MasterLVItem;
  const int32_t address = RowAddress(target);
  if (!AddressAccepted(address)) return false;
  PbCore& core = PbCore::Instance();
  // The address passed is the new one. Which slave moves follows from the engine's current slave,
  // which DropSlaveMoveOrCopy set from the source row.
  const int32_t moved = core.PBCORE_MoveSlave(view_.pbNo, address);
  if (EngineFailedFatally(moved)) return false;
  if (moved < 0) {
    MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrChangeSlaveAddr")), MsgInformation + MsgOkOnly,
           LngText("/Error/ErrorGeneral"));
    return false;
  }

  const int index = RowPictureIndex(source);
  MoveStationRow(source, target);
  SelectRow(view_.MasterListView, target);
  view_.MasterListView->viewport()->update();

  StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  // Engine and row have changed by now, so a missing picture ends the work with true, not as a
  // failure.
  if (picture == nullptr || !picture->tag) return true;
  if (BusLine* line = host_.ProfibusLine(index); line != nullptr && line->Tag.kind != LineTag::Kind::None)
    line->Tag.address = address;
  picture->tag->address = address;

  if (core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, EngineBlanks()) < 0) {
    MsgBox(LngText("/Error/ErrSetSlaveName"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return true;
  }
  const QString name = core.TransferLength() >= 0 ? core.TransferText() : QString();
  // The tag keeps the name too, since the online properties window is opened with the name from
  // the tag.
  picture->tag->name = name;
  picture->glyph->ChangeTitel(StationTitle(address, name));
  picture->SetToolTip(address, name);
  // The selected slave's name below the graphic carries its address.
  if (host_.Selection().Selected() == index) host_.Selection().Refresh();
  return true;
}

// Copies in two steps: the engine's current slave goes to its clipboard, then CopySlaveToBusView
// places it at the target's address. The new slave is counted first, and each failing step takes
// the count back.
bool StationListDrag::CopySlave(QTreeWidgetItem* target) {
  view_.numberOfSlaves += 1;
  if (view_.numberOfSlaves > view_.MaxSlaves) {
    MsgBox(LngText("/Error/ErrMaxSlave"), MsgInformation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    view_.numberOfSlaves -= 1;
    return false;
  }
  const int32_t copied = PbCore::Instance().PBCORE_CopySlave();
  if (copied < 0) {
    view_.numberOfSlaves -= 1;
    // A paste now would put an older clipboard slave there.
    if (!EngineFailedFatally(copied))
      MsgBox(LngText("/Error/ErrCopySlave"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return false;
  }
  // Replaces the position that a right click in the list may have stored, so the copy first
  // appears at 3500, 1500.
  view_.PastePosX = kCopiedSlaveX;
  view_.PastePosY = kCopiedSlaveY;
  // Zero means placed. A refused placement lowers the count, not below zero, but still returns
  // true, so the caller goes on with arranging and redrawing.
  if (host_.CopySlaveToBusView(static_cast<int16_t>(RowAddress(target))) != 0) {
    if (view_.numberOfSlaves > 0) view_.numberOfSlaves -= 1;
  } else {
    // The copy is the selected station, as a paste makes it, and the list
    // stays in view on its row, as it does after a move.
    view_.MasterLVItem = host_.Selection().SelectInStationList(static_cast<int16_t>(view_.PicIndex));
  }
  view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
  return true;
}

bool StationListDrag::AddressAccepted(int32_t address) {
  // Another master system of the shared bus may hold the address: the engine
  // takes no second station there.
  return AddressFreeOfOtherMasterSystems(view_.pbNo, address);
}

// Last step of a drop whose handler returned true.
void StationListDrag::CommonTail() {
  // The keys go to the graphic; the master stays the selected station.
  if (view_.MasterIndex > 0 && host_.PictureInUse(view_.MasterIndex))
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
  WriteStatus(StatusEvent::Edited);
  view_.InnerProfibusFrameWidget->update();
  // Comes last, so that the window paints again after the drop even if updates were still switched
  // off.
  host_.Window().setUpdatesEnabled(true);
}
