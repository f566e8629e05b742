#include "busview/StationList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/BusViewKeys.h"
#include "busview/MasterDialogView.h"
#include "busview/MonitorMode.h"
#include "busview/StationClipboard.h"
#include "busview/StationEngine.h"
#include "busview/StationListWidget.h"
#include "busview/StationRows.h"
#include "busview/StationSelection.h"
#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/ListViewHelpers.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/RowSelection.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

constexpr int16_t kRightButton = 2;

QTreeWidgetItem* SelectedRow(const QTreeWidget* list) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

}  // namespace

// ---------------------------------------------------------------- set-up

void StationList::BuildPopup() {
  auto* popup = new QMenu(&host_.Window());
  popup->setObjectName(QStringLiteral("MasterLVPopUpMenu"));
  const auto item = [this, popup](const char* name, const char* caption) {
    auto* action = new QAction(QString::fromLatin1(caption), &host_.Window());
    action->setObjectName(QString::fromLatin1(name));
    popup->addAction(action);
    return action;
  };
  const auto line = [this, popup](const char* name) {
    QAction* action = popup->addSeparator();
    action->setParent(&host_.Window());
    action->setObjectName(QString::fromLatin1(name));
  };
  item("MasterLVPopUpMenuCut", "Cut");
  item("MasterLVPopUpMenuCopy", "Copy");
  item("MasterLVPopUpMenuPaste", "Paste");
  line("MasterLVPopUpMenuLine1");
  item("MasterLVPopUpMenuDelete", "Delete");
  line("MasterLVPopUpMenuLine2");
  item("MasterLVPopUpMenuObjectProperty", "Object Property");
  item("MasterLVPopUpMenuOnlineProperty", "Online Properties")->setVisible(false);
  view_.MasterLVPopUpMenu = popup;
}

void StationList::Connect() {
  QTreeWidget* list = view_.MasterListView;
  QObject::connect(list, &QTreeWidget::itemClicked, &host_.Window(),
                   [this](QTreeWidgetItem* item) { host_.MasterListView_ItemClick(item); });
  // A double click begins with a click on the same row.
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, &host_.Window(), [this](QTreeWidgetItem* item) {
    host_.MasterListView_ItemClick(item);
    host_.MasterListView_DblClick();
  });
  auto* control = qobject_cast<StationListWidget*>(list);
  if (control == nullptr) return;
  control->SetKeyHandlers([this](const KeyStroke& key) { host_.MasterListView_KeyDown(key); },
                          [this](const KeyStroke& key) { host_.MasterListView_KeyUp(key); });
  control->SetMouseHandlers(
      [this](int button, int shift, float x, float y) {
        host_.MasterListView_MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
      },
      [this](int button, int shift, float x, float y) {
        host_.MasterListView_MouseUp(static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
      });
  control->SetDragHandlers(
      [this, list](QMimeData* data, int* allowed) {
        // The list starts a drag from a press, without the click that makes
        // a row current: the drag carries the row it was started on.
        if (QTreeWidgetItem* pressed = list->currentItem()) view_.MasterLVItem = pressed;
        host_.MasterListView_OLEStartDrag(data, allowed);
      },
      [this](const QMimeData& data, int shift, float x, float y) {
        int effect = -1;
        host_.MasterListView_OLEDragOver(data, &effect, static_cast<int16_t>(shift), x, y);
        return effect;
      },
      [this](const QMimeData& data, int shift, float x, float y) {
        host_.MasterListView_OLEDragDrop(data, static_cast<int16_t>(shift), x, y);
      });
}

// ---------------------------------------------------------------- events

void StationList::MasterListView_ItemClick(QTreeWidgetItem* Item) {
  view_.MasterLVItem = Item;
}

void StationList::MasterListView_DblClick() {
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (row == nullptr || RowRecord(row).isEmpty()) return;
  const bool monitor = MonitorModeOn();

  if (KindOfRow(row) == RowKind::Master) {
    // The master's own picture, whichever station was dragged or selected
    // last.
    if (!host_.PictureInUse(view_.MasterIndex)) return;
    MasterDialogView(view_, host_).Open(view_.MasterIndex, !monitor && !view_.IsOnlineFlag);
    return;
  }

  const int index = RowPictureIndex(row);
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag) return;
  const StationTag tag = *picture->tag;
  // The dialog shows and edits the engine's current slave.
  if (!MakeSlaveCurrent(view_.pbNo, tag.address)) return;
  // In monitor mode a slave's properties are shown, read-only, by the view
  // that is online.
  if (monitor && !view_.IsOnlineFlag) return;
  const StationWindowOpeners& windows = StationWindows();
  if (!windows.slaveProperties) return;
  windows.slaveProperties(tag.gsdFile, static_cast<int16_t>(tag.address), static_cast<int16_t>(view_.pbNo),
                          static_cast<int16_t>(index), host_.StationWindowsView(), !monitor);
}

void StationList::MasterListView_KeyDown(const KeyStroke& Key) {
  QTreeWidget* list = view_.MasterListView;
  if (Key.command == BusViewKey::Open) {
    view_.MasterLVItem = SelectedRow(list);
    MasterListView_DblClick();
    return;
  }
  // The commands of the keys act on the row the user sees selected, also
  // when it was reached with the arrow keys.
  if (Key.command == BusViewKey::Delete || Key.command == BusViewKey::Copy || Key.command == BusViewKey::Cut ||
      Key.command == BusViewKey::Paste)
    view_.MasterLVItem = SelectedRow(list);

  if (Key.command == BusViewKey::ToCatalog) {
    if (TreLLAN* main = TreLLAN::Instance()) main->FocusDeviceCatalog();
    return;
  }
  if (Key.command == BusViewKey::NextStation || Key.command == BusViewKey::PreviousStation) {
    const int16_t next = host_.GetNextDeviceIndex(Key.command == BusViewKey::NextStation ? 0 : -1);
    if (next == 0) return;
    view_.InnerProfibusFrameWidget->setFocus(Qt::ShortcutFocusReason);
    view_.OldIndex = view_.ActiveIndex;
    view_.SetMaster = false;
    host_.NodeGlyph_GotFocus(next);
    view_.InnerProfibusFrameWidget->setFocus(Qt::ShortcutFocusReason);
    host_.MoveInnerProfibusFrameToSlave(next);
  }
}

void StationList::MasterListView_KeyUp(const KeyStroke& Key) {
  if (view_.MasterLVItem == nullptr) return;
  // A key released in the list drops the pictures' copy mark. A cut mark
  // stays: the hidden picture of the cut station goes when it is pasted; so
  // does the mark of a cut station a refused paste put back.
  if (!view_.CutNodeGlyph && !view_.CutPutBack) view_.CutCopySlaveIndex = 0;

  if (Key.command == BusViewKey::Delete) {
    {
      PaintingHeld paused(&host_.Window());
      MasterLVPopUpMenuDelete_Click();
      if (view_.SelectedIndex != 0) {
        if (NodeGlyph* glyph =
                host_.PictureInUse(view_.SelectedIndex) ? host_.NodeGlyphAt(view_.SelectedIndex) : nullptr)
          glyph->setBackColor(kNormalPictureColor);
        view_.OldIndex = view_.MasterIndex;
        view_.SelectedIndex = view_.MasterIndex;
        if (NodeGlyph* master = view_.MasterIndex != 0 ? host_.NodeGlyphAt(view_.MasterIndex) : nullptr)
          master->setBackColor(kSelectedPictureColor);
      }
      if (view_.HScroll1->value() != 0) view_.HScroll1->setValue(0);
    }
    view_.SetMaster = true;
  } else if (Key.command == BusViewKey::Copy) {
    MasterLVPopUpMenuCopy_Click();
  } else if (Key.command == BusViewKey::Paste) {
    if (view_.MasterLVCutCopyItem != nullptr) {
      view_.SetMaster = true;
      // The pasted station is the selected one, as the popup's Paste makes
      // it; the list stays in view for the next paste.
      if (MasterLVPopUpMenuPaste_Click()) return;
    }
  } else if (Key.command == BusViewKey::Cut) {
    MasterLVPopUpMenuCut_Click();
  }

  // The master stays the active station, so that the list stays in view;
  // the row the user works on stays highlighted.
  if (view_.MasterIndex != 0 && host_.PictureInUse(view_.MasterIndex))
    host_.Selection().Select(view_.MasterIndex, false);
  view_.MasterListView->setFocus(Qt::OtherFocusReason);
}

void StationList::MasterListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  (void)Button;
  (void)Shift;
  LvHitTestInfo hit;
  HitTest(view_.MasterListView, X, Y, hit);
  if (hit.item < 0) return;
  view_.MasterLVItemInd = static_cast<int16_t>(hit.item + 1);
  QTreeWidgetItem* row = view_.MasterListView->topLevelItem(hit.item);
  if (row == nullptr) return;
  SelectRow(view_.MasterListView, row);
  // A station pasted or copied here is selected with the list in view; once
  // the user goes to another row, the master is the selected station again,
  // as after a key in the list, and the row chosen stays highlighted.
  const int16_t selected = host_.Selection().Selected();
  if (selected != view_.MasterIndex && RowPictureIndex(row) != selected && host_.PictureInUse(view_.MasterIndex))
    host_.Selection().Select(view_.MasterIndex, false);
}

void StationList::MasterListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  (void)Shift;
  if (Button != kRightButton) return;
  LvHitTestInfo hit;
  HitTest(view_.MasterListView, X, Y, hit);
  // A later paste places the station's picture there.
  view_.PastePosX = X;
  view_.PastePosY = Y;
  if (hit.item < 0) return;
  view_.MasterLVItemInd = static_cast<int16_t>(hit.item + 1);
  QTreeWidgetItem* row = view_.MasterListView->topLevelItem(hit.item);
  if (row == nullptr || row->text(0).isEmpty()) return;
  // The popup's commands act on the row under the pointer.
  view_.MasterLVItem = row;

  const bool occupied = !RowIsFree(row);
  const bool monitor = MonitorModeOn();
  if (!occupied && monitor) return;
  SetPopupItems(occupied, KindOfRow(row) == RowKind::Master, monitor);
  if (!occupied && !NamedMenuItem(&host_.Window(), QStringLiteral("MasterLVPopUpMenuPaste"))->isVisible()) return;
  host_.ShowMasterLVPopUp();
}

void StationList::SetPopupItems(bool occupied, bool master, bool monitor) {
  const bool slaveOffline = occupied && !master && !monitor;
  const bool masterOffline = occupied && master && !monitor;
  const bool deleteShown = slaveOffline || (masterOffline && view_.numberOfSlaves == 0);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuCut", slaveOffline);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuCopy", slaveOffline);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuPaste",
               !occupied && !monitor && view_.MasterLVCutCopyItem != nullptr);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuLine1", slaveOffline);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuDelete", deleteShown);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuLine2", deleteShown);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuObjectProperty", occupied);
  ShowMenuItem(&host_.Window(), "MasterLVPopUpMenuOnlineProperty", occupied && monitor);

  // Entries whose window or command is not part of the program are shown
  // disabled.
  const StationWindowOpeners& windows = StationWindows();
  // A slave's properties open offline, or read-only in the view that is
  // online; in another view during monitor mode the entry has nothing to do.
  EnableMenuItem(&host_.Window(), "MasterLVPopUpMenuObjectProperty",
                 master || (bool(windows.slaveProperties) && (!monitor || view_.IsOnlineFlag)));
  EnableMenuItem(&host_.Window(), "MasterLVPopUpMenuOnlineProperty",
                 master ? bool(windows.masterMonitor) : bool(windows.slaveMonitor));
}

// ---------------------------------------------------------------- commands

int16_t StationList::FindStationPicture(int start) const {
  const QTreeWidgetItem* row = view_.MasterLVItem;
  if (row == nullptr) return 0;
  const QString address = row->text(0).trimmed();
  for (int i = start; i <= view_.PicIndex; ++i) {
    const StationPicture* picture = host_.PictureInUse(i) ? host_.Picture(i) : nullptr;
    if (picture != nullptr && picture->tag && QString::number(picture->tag->address) == address)
      return static_cast<int16_t>(i);
  }
  return 0;
}

bool StationList::MakeRowSlaveCurrent() {
  return MakeSlaveCurrent(view_.pbNo, RowAddress(view_.MasterLVItem));
}

void StationList::MasterLVPopUpMenuCopy_Click() {
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (MonitorModeOn() || row == nullptr || row->text(0).isEmpty() || RowIsFree(row)) return;
  if (KindOfRow(row) == RowKind::Master) return;
  if (!MakeRowSlaveCurrent()) return;
  const int16_t picture = FindStationPicture(2);
  if (picture == 0) return;
  host_.Clipboard().Copy(picture);
  if (view_.CutCopySlaveIndex == picture) view_.MasterLVCutCopyItem = row;
}

void StationList::MasterLVPopUpMenuCut_Click() {
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (MonitorModeOn() || row == nullptr || row->text(0).isEmpty() || RowIsFree(row)) return;
  if (KindOfRow(row) == RowKind::Master) {
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
    view_.OldIndex = 0;
    return;
  }
  if (!MakeRowSlaveCurrent()) return;
  const int16_t picture = FindStationPicture(2);
  if (picture == 0) return;
  view_.OldIndex = 0;
  host_.Clipboard().Cut(picture);
  if (view_.CutCopySlaveIndex == picture) {
    view_.MasterLVCutCopyItem = row;
    // The row is empty now: the list highlights the selected station's.
    host_.Selection().ShowSelectedRow();
  }
  WriteStatus(StatusEvent::Edited);
}

bool StationList::MasterLVPopUpMenuPaste_Click() {
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (MonitorModeOn() || row == nullptr || row->text(0).isEmpty()) return false;
  // A cut station that this paste does not take is the user's still: it goes
  // back where it was and stays on the clipboard.
  QTreeWidget* list = view_.MasterListView;
  const bool pasted = StationClipboard::PasteKeepingCut([this, row] {
    view_.numberOfSlaves += 1;
    if (view_.numberOfSlaves > view_.MaxSlaves) {
      MsgBox(LngText("/Error/ErrMaxSlave"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      view_.numberOfSlaves -= 1;
      view_.OldIndex = 0;
      return false;
    }
    // On a row that holds a station the paste takes the next free address
    // below it, as a paste on the graphic does at the selected station.
    if (host_.CopySlaveToBusView(static_cast<int16_t>(RowAddress(row))) == 0) return true;
    if (view_.numberOfSlaves > 0) view_.numberOfSlaves -= 1;
    return false;
  });
  if (pasted) {
    host_.Clipboard().ForgetPastedCutSource();
    {
      PaintingHeld paused(list);
      QTreeWidgetItem* pastedRow = host_.Selection().SelectInStationList(static_cast<int16_t>(view_.PicIndex));
      view_.MasterLVItem = pastedRow;
      view_.MasterLVCutCopyItem = pastedRow;
      // The row below becomes the current one, so that the next paste fills
      // the next address. As on any row the user moves to, the master is the
      // selected station then; on the last row the pasted station stays the
      // selected one with its row.
      QTreeWidgetItem* below =
          pastedRow != nullptr ? list->topLevelItem(list->indexOfTopLevelItem(pastedRow) + 1) : nullptr;
      if (below != nullptr && !below->text(0).isEmpty() && view_.MasterIndex != 0 &&
          host_.PictureInUse(view_.MasterIndex)) {
        host_.Selection().Select(view_.MasterIndex, false);
        const QSignalBlocker quiet(list);
        SelectRow(list, below);
        view_.MasterLVItem = below;
      }
    }
    if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
    view_.OldIndex = 0;
    if (BusLine* line = host_.ProfibusLine(view_.PicIndex)) line->BorderColor = 0;
    if (BusLine* bus = host_.ProfibusLine(view_.MasterIndex)) bus->BorderColor = 0;
    host_.UpdateLines();
    WriteStatus(StatusEvent::Edited);
    list->setFocus(Qt::OtherFocusReason);
  }
  if (view_.HScroll1->value() != 0) view_.HScroll1->setValue(0);
  return pasted;
}

void StationList::MasterLVPopUpMenuDelete_Click() {
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (MonitorModeOn() || row == nullptr || row->text(0).isEmpty() || RowIsFree(row)) return;
  // Only a station that has its picture here is deleted; the selection
  // stays where it is.
  const int16_t picture = FindStationPicture(1);
  if (picture == 0) return;

  const bool master = KindOfRow(row) == RowKind::Master;
  if (master) {
    // The master goes only when no slave is left.
    if (view_.numberOfSlaves != 0) return;
    PaintingHeld paused(&host_.Window());
    host_.DeleteStation(picture);
  } else {
    if (!MakeRowSlaveCurrent()) return;
    host_.DeleteStation(picture);
    if (view_.HScroll1->value() != 0) view_.HScroll1->setValue(0);
  }
  // A refused or failed delete leaves the station, and so its row and the
  // list's mark.
  if (host_.PictureInUse(picture)) return;
  // The list's paste goes on for a station cut or copied from another row.
  if (view_.MasterLVCutCopyItem == row) view_.MasterLVCutCopyItem = nullptr;
  EmptyStationRow(row);
  if (!master) {
    // A selected slave deleted here (one just pasted) leaves the list in
    // view: the master is the selected station again, not the next slave as
    // on the graphic, and the emptied row, where the user is, stays
    // highlighted.
    if (host_.Selection().Selected() != view_.MasterIndex && host_.PictureInUse(view_.MasterIndex))
      host_.Selection().Select(view_.MasterIndex, false);
    const QSignalBlocker quiet(view_.MasterListView);
    SelectRow(view_.MasterListView, row);
  }
  view_.MasterListView->viewport()->update();
  WriteStatus(StatusEvent::Edited);
  view_.MasterListView->setFocus(Qt::OtherFocusReason);
  if (view_.HScroll1->value() != 0) view_.HScroll1->setValue(0);
}

void StationList::MasterLVPopUpMenuObjectProperty_Click() {
  MasterListView_DblClick();
}

void StationList::MasterLVPopUpMenuOnlineProperty_Click() {
  QTreeWidgetItem* row = view_.MasterLVItem;
  if (!MonitorModeOn() || row == nullptr || RowRecord(row).isEmpty()) return;
  const StationWindowOpeners& windows = StationWindows();
  if (KindOfRow(row) == RowKind::Master) {
    if (!windows.masterMonitor) return;
    if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->StatusBar != nullptr)
      main->StatusBar->showMessage(QStringLiteral("Generating Live List..."));
    windows.masterMonitor(view_.pbNo, view_.MasterBusAddr, view_.MasterIndex, host_.StationWindowsView());
    return;
  }
  const int index = RowPictureIndex(row);
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag || !windows.slaveMonitor) return;
  const StationTag tag = *picture->tag;
  if (!MakeSlaveCurrent(view_.pbNo, tag.address)) return;
  windows.slaveMonitor(tag.name, QString::number(tag.address), host_.StationWindowsView(), view_.pbNo);
}

// ---------------------------------------------------------------- scrolling

void StationList::LvwScrollToRow(QAbstractItemView* ListView, int32_t Row) {
  if (ListView == nullptr || ListView->model() == nullptr) return;
  const QAbstractItemModel* model = ListView->model();
  if (model->rowCount(ListView->rootIndex()) == 0) return;
  const QModelIndex top = ListView->indexAt(QPoint(1, 1));
  const int first = top.isValid() ? top.row() + 1 : 1;
  const int d = Row - first;
  if (d == 0) return;
  QScrollBar* bar = ListView->verticalScrollBar();
  if (ListView->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
    bar->setValue(bar->value() + d);
  } else {
    const int h = ListView->visualRect(model->index(0, 0, ListView->rootIndex())).height();
    bar->setValue(bar->value() + d * h);
  }
}
