// The catalog tree's expand and collapse, focus, keys, mouse, popup commands
// and the drag source: what the tree hands to the active bus view.
#include "catalog/CatalogCommands.h"

#include <QAction>
#include <QDrag>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>

#include "catalog/CatalogBusView.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTreeBuilder.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/GsdViewer.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/RowSelection.h"
#include "services/TrellanXml.h"

namespace {

// A null node reads as an empty tag, so the results of itemAt and currentItem can be passed in
// without a check.
QString NodeTag(const QTreeWidgetItem* node) {
  return node ? node->data(0, kRoleTag).toString() : QString();
}

int NumberValue(const QString& text) {
  const double value = LeadingNumber(text);
  // Casting a double outside the int range is undefined in C++, so such a number becomes 0:
  // "2147483648" gives 0, while "2147483647" is kept.
  return value > 2147483647.0 || value < -2147483648.0 ? 0 : static_cast<int>(value);
}

}  // namespace

void CatalogCommands::GSDTreeView_Expand(QTreeWidgetItem* node) {
  const QStringList fields = SplitTag(NodeTag(node));
  // A device's modules are filled in when its node is expanded; the second tag field names the GSD
  // file they come from.
  if (fields.size() >= 2 && fields[0] == kTagDevice) treeBuilder_.FillInModulesToDevice(fields[1], node);
  if (state_.main != nullptr) ApplyNodeIcon(*state_.main, node);
  state_.tree->viewport()->update();
}

void CatalogCommands::GSDTreeView_Collapse(QTreeWidgetItem* node) {
  const QStringList fields = SplitTag(NodeTag(node));
  // A device that has no children gets no placeholder on collapse.
  if (!fields.isEmpty() && fields[0] == kTagDevice && node->childCount() > 0) treeBuilder_.AddPlaceholder(node);
  if (state_.main != nullptr) ApplyNodeIcon(*state_.main, node);
}

void CatalogCommands::GSDTreeView_GotFocus() {
  if (TreLLAN* main = TreLLAN::Instance()) main->HideModuleCatalogs();
}

void CatalogCommands::GSDTreeView_MouseDown(const QPoint& position) {
  if (QTreeWidgetItem* node = state_.tree->itemAt(position)) SelectRow(state_.tree, node);
}

void CatalogCommands::GSDTreeView_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // InsertKey uses state_.main without a check of its own, so this test has to come before both
  // calls to it.
  if (state_.main == nullptr || state_.rebuilding) return;
  QTreeWidgetItem* node = state_.tree->currentItem();
  if (node == nullptr) return;
  if (key == Qt::Key_Insert) {
    InsertKey(node);
    return;
  }
  // Enter hands a master or a device over as Insert does: it is the key a
  // user tries first.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    const QStringList t = SplitTag(NodeTag(node));
    // Enter leaves modules alone; they are added with Insert only.
    if (t.size() >= 2 && (t[0] == kTagMaster || t[0] == kTagDevice)) InsertKey(node);
    return;
  }
  // The focus keys take Ctrl alone (the keypad's flag says only where a key is).
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return;
  CatalogBusView* view = host_.ActiveBusView();
  if (view == nullptr) return;
  // Returns false for a missing or hidden control, which lets Ctrl+L fall back from the module
  // list to the master list.
  const auto focus = [view](CatalogBusView::Control control) {
    QWidget* widget = view->CatalogControl(control);
    if (widget != nullptr && widget->isVisible()) {
      widget->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
    return false;
  };
  switch (key) {
    case Qt::Key_L:
      if (!focus(CatalogBusView::Control::SlaveModuleListView)) focus(CatalogBusView::Control::MasterListView);
      break;
    case Qt::Key_B:
    case Qt::Key_D:
      if (QWidget* canvas = view->CatalogControl(CatalogBusView::Control::InnerProfibusFrame))
        canvas->setFocus(Qt::ShortcutFocusReason);
      break;
    default:
      break;
  }
}

// Adds the node to the active bus view: a master or device as a station, a module into the first
// free slot of the selected slave. Some early exits put the focus back on the tree, while others
// return without touching it.
void CatalogCommands::InsertKey(QTreeWidgetItem* node) {
  const QString tag = NodeTag(node);
  const QStringList t = SplitTag(tag);
  const auto focusTree = [this] { state_.tree->setFocus(Qt::OtherFocusReason); };
  if (t.size() < 2) {
    focusTree();
    return;
  }
  CatalogBusView* view = host_.ActiveBusView();
  if (t[0] == kTagMaster || t[0] == kTagDevice) {
    if (view == nullptr) {
      focusTree();
      return;
    }
    if (state_.main->MonitorModify) return;
    const bool hasMaster = view->CatalogState().NumberOfMaster != 0;
    // A master needs a view without one, and a device needs a view that has one. With
    // NumberOfMaster at 1, a device goes on and a second master stops here.
    if (t[0] == kTagMaster ? hasMaster : !hasMaster) return;
    view->CatalogAddStation(tag + QLatin1Char('@') + node->text(0));
    focusTree();
    return;
  }
  if (t[0] != kTagModule) {
    focusTree();
    return;
  }
  if (view == nullptr) {
    focusTree();
    return;
  }
  if (state_.main->MonitorModify) return;
  const CatalogBusView::State state = view->CatalogState();
  if (state.NumberOfMaster == 0 || state.NumberOfSlaves == 0) return;
  const int a = state.ActiveIndex;
  // The master's own picture takes no modules, and picture indexes start at 1.
  if (a == state.MasterIndex || a < 1) return;
  // Index a sits at position a - 1. With "101", picture 2 reads "0" and is turned away, while
  // picture 3 reads "1" and goes on. The size test comes first because at() must not be called
  // beyond the end.
  if (a > state.PicStrArray.size() || state.PicStrArray.at(a - 1) != QLatin1Char('1')) {
    focusTree();
    return;
  }
  const QStringList record = SplitTag(view->CatalogStationRecord(static_cast<int16_t>(a)));
  const QList<CatalogBusView::ModuleRow> rows = view->CatalogModuleRows();
  int freeRow = -1;
  for (int i = 0; i < rows.size(); ++i) {
    // A free slot is a row that has a slot number but no sub-items; the first one wins. Rows
    // without text are passed over.
    if (!rows[i].text.isEmpty() && !rows[i].hasSubItems) {
      freeRow = i;
      break;
    }
  }
  if (freeRow < 0) return;
  // A module fits only a slave of the same GSD file: field 1 of the station record is compared
  // with field 1 of the module's tag.
  if (record.value(1).trimmed() != t[1]) {
    MsgBox(LngText("/Error/ErrWrongSlaveForModule"), MsgExclamation, LngText("/Error/ErrorGeneral"));
    focusTree();
    return;
  }
  PbCore& core = PbCore::Instance();
  // PBCORE_AddSlaveModule takes no slave argument, so the slave has to be made active first. Its
  // address is field 4 of the record, the part after the picture index.
  if (record.size() >= 5) core.PBCORE_SetActiveSlave(state.PBNo, NumberValue(record[4]));
  const int m = t.size() >= 3 ? NumberValue(t[2]) : 0;
  const int s = NumberValue(rows[freeRow].text);
  // The engine gets the row's number plus one: a free row with the text "3" passes 4.
  const int32_t rc = core.PBCORE_AddSlaveModule(s + 1, m);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  // A refusal is told but does not end the method: the list is still cleared and filled again
  // below, so it is rebuilt after a refused module too.
  if (rc < 0) ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_AddSlaveModule"));
  view->CatalogClearModuleList();
  if (record.size() >= 5) view->CatalogFillModuleList(NumberValue(record[4]), record[1]);
  view->CatalogShowModuleList();
  // The rows are counted again because the list has just been refilled.
  const int n = static_cast<int>(view->CatalogModuleRows().size());
  // The slot number is used as the 1-based row and kept within the list. With 8 rows, 3 scrolls to
  // row 3, 9 to row 8 and a negative number to row 1; 0 scrolls nowhere.
  if (s >= 1 && s <= n) {
    view->CatalogScrollModuleRow(s);
  } else if (s > n && n > 0) {
    view->CatalogScrollModuleRow(n);
  } else if (s < 0 && n > 0) {
    view->CatalogScrollModuleRow(1);
  }
  focusTree();
}

void CatalogCommands::GSDTreeView_ContextMenu(TreLLAN& main, const QPoint& position) {
  // Attach has to come first, since GSDTreeView_MouseUp returns at once while state_.main is null.
  host_.Attach(main);
  GSDTreeView_MouseUp(position, true);
}

void CatalogCommands::GSDTreeView_MouseUp(const QPoint& position, bool openPopup) {
  if (state_.main == nullptr) return;
  TreLLAN& main = *state_.main;
  // The node is remembered because the popup's commands run later and read it from the state. It
  // is null when the click hits no row.
  state_.GSDPopUpNode = state_.tree->itemAt(position);
  // The actions belong to the main window and keep their state between clicks, so each call starts
  // from the hidden set and then shows what suits the node.
  main.GSDPopUpDeinstallGSDFile->setVisible(false);
  main.GSDPopUpOpenGSDWithViewer->setVisible(false);
  main.GSDPopUPAddDeviceToBusView->setVisible(false);
  QAction* line = main.GSDPopUpMenu->findChild<QAction*>(QStringLiteral("GSDPopUPLine1"));
  if (line != nullptr) line->setVisible(false);
  main.GSDPopUPNewGSDFile->setEnabled(true);
  main.GSDPopUpOpenGSDWithViewer->setEnabled(true);

  const QStringList fields = SplitTag(NodeTag(state_.GSDPopUpNode));
  if (!fields.isEmpty()) {
    CatalogBusView* view = host_.ActiveBusView();
    if (fields[0] == kTagDevice || fields[0] == kTagMaster) {
      main.GSDPopUpDeinstallGSDFile->setVisible(true);
      main.GSDPopUpDeinstallGSDFile->setEnabled(true);
      main.GSDPopUpOpenGSDWithViewer->setVisible(true);
      if (line != nullptr) line->setVisible(true);
      main.GSDPopUPAddDeviceToBusView->setVisible(true);
      const bool hasMaster = view != nullptr && view->CatalogState().NumberOfMaster != 0;
      // This is the rule InsertKey applies: a device needs a master in the view, a master needs a
      // view without one. Without an active bus view the command is disabled.
      const bool enable = view != nullptr && (fields[0] == kTagDevice ? hasMaster : !hasMaster);
      main.GSDPopUPAddDeviceToBusView->setEnabled(enable);
    } else if (fields[0] == kTagModule) {
      main.GSDPopUPNewGSDFile->setEnabled(false);
    }
  }
  // A rebuild in progress leaves nothing to install or remove safely.
  if (state_.rebuilding) {
    main.GSDPopUPNewGSDFile->setEnabled(false);
    main.GSDPopUpDeinstallGSDFile->setEnabled(false);
  }
  // The actions are set up even when the menu stays closed, because openPopup is false or
  // MonitorModify is set.
  if (!main.MonitorModify && openPopup) main.GSDPopUpMenu->exec(state_.tree->viewport()->mapToGlobal(position));
}

void CatalogCommands::GSDPopUPAddDeviceToBusView_Click(TreLLAN& main) {
  host_.Attach(main);
  CatalogBusView* view = host_.ActiveBusView();
  if (view == nullptr || state_.GSDPopUpNode == nullptr) return;
  view->CatalogAddStation(NodeTag(state_.GSDPopUpNode) + QLatin1Char('@') +
                          DeviceNameRule(state_.GSDPopUpNode->text(0)));
}

void CatalogCommands::GSDPopUpOpenGSDWithViewer_Click(TreLLAN& main) {
  host_.Attach(main);
  const QStringList fields = SplitTag(NodeTag(state_.GSDPopUpNode));
  QString file;
  // Only a plain base name is joined to the catalog folder, so a tag cannot lead to a path
  // elsewhere. For other nodes the file name stays empty.
  if (fields.size() >= 2 && IsPlainBaseName(fields[1])) file = main.GSDPath + QLatin1Char('/') + fields[1];
  // The viewer gets the file as its one argument; without a viewer the
  // desktop's viewer of the file opens it. A failed start is not reported.
  OpenGsdFileInViewer(file);
}

// The caller owns the returned data. Null means no current node; data without text means the node
// has nothing to hand over.
QMimeData* CatalogCommands::GSDTreeView_OLEStartDrag(int* allowedEffect) {
  QTreeWidgetItem* node = state_.tree ? state_.tree->currentItem() : nullptr;
  if (node == nullptr) return nullptr;
  auto* data = new QMimeData;
  const CatalogDragData drag = DragDataFor(NodeTag(node), node->text(0));
  if (drag.hasText) data->setText(drag.text);
  if (allowedEffect != nullptr) *allowedEffect = drag.allowedEffect;
  return data;
}

// The drag's content comes from the tree's current item; the pressed node supplies only the icon.
void CatalogCommands::FinishDrag(QTreeWidgetItem* pressed) {
  if (pressed == nullptr) return;
  int effect = -1;
  QMimeData* data = GSDTreeView_OLEStartDrag(&effect);
  if (data == nullptr) return;
  // No receiver takes a drag without text or with effect none: nothing to drag.
  if (effect == 0 || !data->hasText()) {
    // No QDrag has taken the data yet, so it must be deleted here.
    delete data;
    return;
  }
  auto* drag = new QDrag(state_.tree);
  // From here on the QDrag owns the data.
  drag->setMimeData(data);
  drag->setPixmap(pressed->icon(0).pixmap(16, 16));
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}
