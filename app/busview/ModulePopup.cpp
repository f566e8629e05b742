#include "busview/ModulePopup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

#include "busview/BusViewForm.h"
#include "busview/ModuleList.h"
#include "busview/MonitorMode.h"
#include "busview/StationEngine.h"
#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"

namespace {

constexpr uint32_t kCutColor = 0x0000FF;  // pure red
constexpr uint32_t kNormalColor = 0x000000;

void ColourDetails(QTreeWidgetItem* row, uint32_t color) {
  for (int column = 1; column <= 4; ++column) row->setForeground(column, DesignColor(color));
}

// The row between the view's items, made once with the design's caption.
QAction* Entry(QWidget& view, QMenu* menu, const char* name, const char* design) {
  auto* action = new QAction(QString::fromLatin1(design), &view);
  action->setObjectName(QString::fromLatin1(name));
  menu->addAction(action);
  return action;
}

QAction* Separator(QWidget& view, QMenu* menu, const char* name) {
  auto* line = new QAction(&view);
  line->setObjectName(QString::fromLatin1(name));
  line->setSeparator(true);
  menu->addAction(line);
  return line;
}

}  // namespace

void ModulePopup::Build() {
  auto* menu = new QMenu(&host_.Window());
  menu->setWindowFlags(menu->windowFlags() | Qt::Popup);
  menu->setObjectName(QStringLiteral("ModuleLVPopUpMenu"));
  view_.ModuleLVPopUpMenu = menu;
  const auto on = [this](QAction* action, void (ModulePopup::*handler)()) {
    QObject::connect(action, &QAction::triggered, &host_.Window(), [this, handler] { (this->*handler)(); });
  };
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuCut", "Cut"), &ModulePopup::ModuleLVPopUpMenuCut_Click);
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuCopy", "Copy"), &ModulePopup::ModuleLVPopUpMenuCopy_Click);
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuPaste", "Paste"), &ModulePopup::ModuleLVPopUpMenuPaste_Click);
  Separator(host_.Window(), menu, "ModuleLVPopUpMenuLine1");
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuDelete", "Delete"), &ModulePopup::ModuleLVPopUpMenuDelete_Click);
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuModules", "Modules..."),
     &ModulePopup::ModuleLVPopUpMenuModules_Click);
  Separator(host_.Window(), menu, "ModuleLVPopUpMenuLine2");
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuObjectProperty", "Object Property"),
     &ModulePopup::ModuleLVPopUpMenuObjectProperty_Click);
  on(Entry(host_.Window(), menu, "ModuleLVPopUpMenuOnlineProperty", "Online Property"),
     &ModulePopup::ModuleLVPopUpMenuOnlineProperty_Click);
}

void ModulePopup::Open(bool moduleRow) {
  const bool monitor = MonitorModeOn();
  if (!moduleRow && monitor) return;
  const bool locked = view_.ModuleListLocked;
  const bool editing = moduleRow && !monitor && !locked;
  // A compact station's module that must go can be deleted all the same.
  const bool deleting = moduleRow && !monitor && host_.Modules().Deletable(CurrentRow());
  const QTreeWidgetItem* marked = clipboard_.source ? host_.Modules().RowOfSlot(*clipboard_.source) : nullptr;
  const auto show = [this](const char* name, bool visible, bool enabled = true) {
    for (QAction* action : view_.ModuleLVPopUpMenu->actions()) {
      if (action->objectName() == QLatin1String(name)) {
        action->setVisible(visible);
        action->setEnabled(enabled);
      }
    }
  };
  const StationWindowOpeners& windows = StationWindows();
  for (const char* name : {"ModuleLVPopUpMenuCut", "ModuleLVPopUpMenuCopy"}) show(name, editing);
  for (const char* name : {"ModuleLVPopUpMenuDelete", "ModuleLVPopUpMenuLine1", "ModuleLVPopUpMenuLine2"})
    show(name, deleting);
  // Paste is offered only while the marked slot still holds a module.
  show("ModuleLVPopUpMenuPaste", !moduleRow && ModuleList::HoldsModule(marked) && !locked);
  // A compact station that holds no module takes the one its file gives.
  show("ModuleLVPopUpMenuModules", !moduleRow && (!locked || host_.Modules().HeldModules() == 0));
  // Entries whose window is not part of the program are shown disabled.
  show("ModuleLVPopUpMenuObjectProperty", moduleRow, bool(windows.moduleProperties));
  show("ModuleLVPopUpMenuOnlineProperty", moduleRow && monitor, bool(windows.moduleMonitor));
  host_.ShowModulePopUp();
}

QTreeWidgetItem* ModulePopup::CurrentRow() const {
  if (!view_.SlaveModuleLVItem) return nullptr;
  QTreeWidgetItem* row = host_.Modules().RowOfSlot(*view_.SlaveModuleLVItem);
  return row != nullptr && !row->text(0).isEmpty() ? row : nullptr;
}

bool ModulePopup::SelectShownSlave() const {
  const std::optional<StationTag> station = host_.Modules().SelectedStation();
  if (!station || station->IsMaster()) return false;
  return PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, station->address) >= 0;
}

void ModulePopup::ClearCutMarks() {
  for (int i = 1; i <= host_.Modules().RowCount(); ++i) ColourDetails(host_.Modules().Row(i), kNormalColor);
}

void ModulePopup::ModuleLVPopUpMenuCopy_Click() {
  QTreeWidgetItem* row = CurrentRow();
  if (MonitorModeOn() || row == nullptr) return;
  clipboard_ = {ModuleList::SlotOf(row), false};
}

void ModulePopup::ModuleLVPopUpMenuCut_Click() {
  QTreeWidgetItem* row = CurrentRow();
  if (MonitorModeOn() || row == nullptr) return;
  ClearCutMarks();
  clipboard_ = {ModuleList::SlotOf(row), true};
  if (ModuleList::HoldsModule(row)) ColourDetails(row, kCutColor);
  view_.SlaveModuleListView->viewport()->update();
  WriteStatus(StatusEvent::Edited);
}

void ModulePopup::ModuleLVPopUpMenuDelete_Click() {
  QTreeWidgetItem* row = CurrentRow();
  // A free slot has nothing to delete; a compact station keeps the module
  // its GSD file gives it.
  if (MonitorModeOn() || !host_.Modules().Deletable(row)) return;
  const int slot = *ModuleList::SlotOf(row);
  clipboard_.source.reset();
  // The module goes from the slave the list shows, whatever slave another
  // window made current meanwhile.
  if (!SelectShownSlave()) return;
  const int32_t rc = PbCore::Instance().PBCORE_RemSlaveModule(slot + 1);
  if (rc < 0) {
    // The engine keeps a module whose removal would break a rule; it says which.
    if (!EngineFailedFatally(rc))
      MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrDeleteModule")), MsgExclamation + MsgOkOnly,
             LngText("/Error/ErrorGeneral"));
    return;
  }
  const int top = host_.Modules().FirstVisibleRow();
  host_.Modules().Rebuild();
  host_.Modules().ScrollRowToTop(top);
  if (QTreeWidgetItem* again = host_.Modules().RowOfSlot(slot))
    host_.Modules().SelectRow(host_.Modules().RowIndex(again));
  WriteStatus(StatusEvent::Edited);
}

void ModulePopup::ModuleLVPopUpMenuPaste_Click() {
  if (MonitorModeOn()) return;
  ModuleList& list = host_.Modules();
  view_.SlaveModuleLVTopRow = static_cast<int16_t>(list.FirstVisibleRow());
  QTreeWidgetItem* row = CurrentRow();
  // The marked slot must still hold a module: a paste from a row emptied
  // meanwhile, or with nothing marked, does nothing.
  const QTreeWidgetItem* source = clipboard_.source ? list.RowOfSlot(*clipboard_.source) : nullptr;
  if (row == nullptr || !ModuleList::HoldsModule(source) || !SelectShownSlave()) {
    view_.SlaveModuleLVTopRow = 0;
    return;
  }
  const int targetRow = list.RowIndex(row);
  const int32_t target = *ModuleList::SlotOf(row) + 1;
  const int32_t from = *clipboard_.source + 1;
  PbCore& core = PbCore::Instance();
  bool ok = true;
  if (!clipboard_.cut) {
    const int32_t rc = core.PBCORE_CopySlaveModule(target, from);
    if (rc < 0) {
      ok = false;
      if (rc == -3 || rc == -16 || rc == -28) {
        ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_CopySlaveModule"));
      } else if (!EngineFailedFatally(rc)) {
        MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrCopySlaveModule")), MsgCritical + MsgOkOnly,
               LngText("/Error/ErrorGeneral"));
      }
    }
  } else {
    const int32_t rc = core.PBCORE_MoveSlaveModule(target, from);
    if (rc < 0) {
      ok = false;
      if (!EngineFailedFatally(rc))
        MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrMoveSlaveModule")), MsgExclamation + MsgOkOnly,
               LngText("/Error/ErrorGeneral"));
    }
  }
  // A refused paste changes nothing: the list, the mark and the target stay
  // as they are, and the user can try another slot.
  if (ok) {
    list.Rebuild();
    const int next = targetRow + 1;
    if (list.RowCount() >= next) {
      list.SelectRow(next);
      view_.SlaveModuleLVItem = ModuleList::SlotOf(list.Row(next));
    } else {
      view_.SlaveModuleLVItem.reset();
    }
    clipboard_ = {};
  }
  if (view_.SlaveModuleLVTopRow > 0) {
    list.ScrollRowToTop(view_.SlaveModuleLVTopRow);
    view_.SlaveModuleLVTopRow = 0;
  }
  if (ok) WriteStatus(StatusEvent::Edited);
  view_.SlaveModuleListView->setFocus(Qt::OtherFocusReason);
}

// The catalog list is as wide as its longest module name and as high as its
// rows, within the bus view window and never smaller than the design's list
// (the design's fixed 2655 x 1575 twips cut the names and showed five rows of a
// GSD file's hundred modules). It opens below the pointer, where the right
// button was released; when that would reach below the module list, the two
// lists end at the same height.
void ModulePopup::PlaceCatalog(QTreeWidget* catalog) {
  constexpr int kTwips = 15;
  constexpr int kDesignWidth = 2655;
  constexpr int kDesignHeight = 1575;
  const TwipsBox& panel = view_.picListViewCollection;
  const TwipsBox& modules = view_.SlaveModuleListViewBox;
  const int rows = catalog->topLevelItemCount();
  const int frame = 2 * catalog->frameWidth();
  const int rowHeight = rows > 0 ? catalog->visualItemRect(catalog->topLevelItem(0)).height() : 0;
  const int scrollBar = catalog->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int roomWidth = std::max(host_.ScaleWidth(), kDesignWidth);
  const int roomHeight = std::max(host_.ScaleHeight(), kDesignHeight);
  int height = std::clamp((rows * rowHeight + frame) * kTwips, kDesignHeight, roomHeight);
  const bool scrolls = height < (rows * rowHeight + frame) * kTwips;
  const int width = std::clamp(
      (static_cast<const QAbstractItemView*>(catalog)->sizeHintForColumn(0) + frame + 4 + (scrolls ? scrollBar : 0)) *
          kTwips,
      kDesignWidth, roomWidth);
  if (width == roomWidth && height + scrollBar * kTwips <= roomHeight) height += scrollBar * kTwips;

  int top = static_cast<int>(view_.ModuleListPasteY) + 480;
  if (modules.Top() + modules.Height() < top + height) top = modules.Top() + modules.Height() - height;
  top = std::clamp(panel.Top() + top, 0, std::max(roomHeight - height, 0));
  int left = std::clamp(panel.Left() + static_cast<int>(view_.ModuleListPasteX), 0, std::max(roomWidth - width, 0));
  view_.ModulesLvAsTvBox.Set(left, top, width, height);
}

void ModulePopup::ModuleLVPopUpMenuModules_Click() {
  if (MonitorModeOn()) return;
  ModuleList& list = host_.Modules();
  PbCore& core = PbCore::Instance();
  QTreeWidget* catalog = view_.ModulesLvAsTv;
  if (const std::optional<StationTag> station = list.SelectedStation(); station && !station->IsMaster()) {
    core.PBCORE_SetActiveSlave(view_.pbNo, station->address);
    const QString gsd = view_.SlaveModuleListView->property("Tag").toString();
    if (SetCurrentStationGsd(StationKind::Slave, gsd) >= 0) {
      int32_t rc = core.PBCORE_GetGSDFirstModuleName(0, EngineBlanks());
      catalog->clear();
      int32_t number = 1;
      for (int32_t count = rc; count > 0;) {
        // A module whose name reads as empty is not offered: its row could not be told apart.
        if (core.TransferLength() >= 0 && !core.TransferText().trimmed().isEmpty()) {
          auto* item = new QTreeWidgetItem(QStringList{core.TransferText()});
          item->setData(0, Qt::UserRole, gsd + QLatin1Char('@') + QString::number(number));
          catalog->addTopLevelItem(item);
        }
        rc = core.PBCORE_GetGSDNextModuleName(0, EngineBlanks());
        if (rc <= 0) break;
        number = rc;
        --count;
      }
    }
    catalog->viewport()->update();
    PlaceCatalog(catalog);
    catalog->show();
    catalog->raise();
    if (catalog->isEnabled()) catalog->setFocus(Qt::OtherFocusReason);
  }
  view_.SlaveModuleLVTopRow = static_cast<int16_t>(list.FirstVisibleRow());
}

void ModulePopup::ModuleLVPopUpMenuObjectProperty_Click() {
  QTreeWidgetItem* row = CurrentRow();
  if (row == nullptr || ModuleList::RowTag(row).isEmpty()) return;
  const QString description = row->text(2);
  const StationWindowOpeners& windows = StationWindows();
  const std::optional<StationTag> station = host_.Modules().SelectedStation();
  if (!windows.moduleProperties || !station) return;
  SelectShownSlave();
  const auto itemId = static_cast<int16_t>(host_.Modules().RowIndex(row));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A module of a station whose file is missing is shown read-only: only
  // its file knows what may be changed.
  windows.moduleProperties(description, itemId, station->address, view_.pbNo, host_.StationWindowsView(),
                           !MonitorModeOn() && !host_.Modules().FileMissing());
  QApplication::restoreOverrideCursor();
  view_.SlaveModuleLVItem.reset();
}

void ModulePopup::ModuleLVPopUpMenuOnlineProperty_Click() {
  QTreeWidgetItem* row = CurrentRow();
  if (row == nullptr || ModuleList::RowTag(row).isEmpty()) return;
  const QString description = row->text(2);
  const std::optional<StationTag> station = host_.Modules().SelectedStation();
  const StationWindowOpeners& windows = StationWindows();
  if (!MonitorModeOn() || !view_.IsOnlineFlag || !station || !windows.moduleMonitor) return;
  windows.moduleMonitor(description, *ModuleList::SlotOf(row), station->address, host_.StationWindowsView(),
                        view_.pbNo);
  view_.SlaveModuleLVItem.reset();
}
