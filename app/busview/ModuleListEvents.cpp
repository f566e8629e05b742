#include "busview/ModuleListEvents.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

#include <map>

#include "NodeGlyphKeys.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/BusViewKeys.h"
#include "busview/ModuleCatalogList.h"
#include "busview/ModuleList.h"
#include "busview/ModuleListDrag.h"
#include "busview/ModulePopup.h"
#include "busview/MonitorMode.h"
#include "busview/StationEngine.h"
#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/InPlaceEditor.h"
#include "services/ListViewHelpers.h"
#include "services/PbCore.h"
#include "services/StationGsd.h"

namespace {

constexpr int32_t kGsdModularStation = 11;

int16_t ButtonOf(Qt::MouseButton button) {
  return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : button == Qt::MiddleButton ? 4 : 0;
}

// A point of a list's viewport as twips of the list itself.
QPointF ListTwips(const QAbstractItemView* list, const QPointF& inViewport) {
  const QPoint inList = list->viewport()->mapTo(list, inViewport.toPoint());
  return {static_cast<qreal>(PixelsToTwips(inList.x())), static_cast<qreal>(PixelsToTwips(inList.y()))};
}

int EffectOf(Qt::DropAction action) {
  return action == Qt::MoveAction ? 2 : action == Qt::CopyAction ? 1 : 0;
}

// A focus change the user did not make: the popup opening over the list, or
// another window (a message box) coming back.
bool PassingFocus(const QEvent* event) {
  const auto reason = static_cast<const QFocusEvent*>(event)->reason();
  return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

// Clicking into the module list takes back the mark of a copied station. A
// cut station is kept: it is out of the bus view and only a paste brings it
// back; so is one that a refused paste put back, which waits for a paste.
void ForgetCopiedStation(BusViewParts& view) {
  if (!view.CutNodeGlyph && !view.CutPutBack) view.CutCopySlaveIndex = 0;
}

}  // namespace

// Turns the widget events of the two lists into the handlers.
class ModuleListFilter : public QObject {
 public:
  ModuleListFilter(BusViewParts& view, BusViewHost& host, ModuleListEvents& events)
      : QObject(&host.Window()), view_(view), host_(host), events_(events) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    QTreeWidget* list = view_.SlaveModuleListView;
    QTreeWidget* catalog = view_.ModulesLvAsTv;
    if (watched == list->viewport()) return ListViewport(list, event);
    if (watched == list) return ListWidget(event);
    if (watched == catalog->viewport()) return CatalogViewport(catalog, event);
    if (watched == catalog && event->type() == QEvent::FocusIn && !PassingFocus(event)) host_.ModulesLvAsTv_GotFocus();
    return false;
  }

 private:
  bool ListViewport(QTreeWidget* list, QEvent* event) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF at = ListTwips(list, mouse->position());
        events_.SlaveModuleListView_MouseDown(ButtonOf(mouse->button()), nodeglyph::shiftMask(mouse->modifiers()),
                                              at.x(), at.y());
        pressOnRow_ = mouse->button() == Qt::LeftButton && list->indexAt(mouse->position().toPoint()).isValid();
        pressAt_ = mouse->position().toPoint();
        return false;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (pressOnRow_ && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
          pressOnRow_ = false;
          events_.StartDrag(pressAt_);
          return true;
        }
        return false;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressOnRow_ = false;
        const QModelIndex index = list->indexAt(mouse->position().toPoint());
        if (index.isValid()) events_.SlaveModuleListView_ItemClick(index.row() + 1);
        const QPointF at = ListTwips(list, mouse->position());
        events_.SlaveModuleListView_MouseUp(ButtonOf(mouse->button()), nodeglyph::shiftMask(mouse->modifiers()), at.x(),
                                            at.y());
        return false;
      }
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) events_.SlaveModuleListView_DblClick();
        return true;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QPointF at = ListTwips(list, drag->position());
        const QString text = drag->mimeData()->hasText() ? drag->mimeData()->text() : QString();
        const int effect = host_.SlaveModuleListView_OLEDragOver(
            text, EffectOf(drag->proposedAction()), nodeglyph::shiftMask(drag->modifiers()), at.x(), at.y(), false);
        if (effect == 0) {
          drag->ignore();
        } else {
          drag->setDropAction(effect == 1 ? Qt::CopyAction : Qt::MoveAction);
          drag->accept();
        }
        return true;
      }
      case QEvent::DragLeave:
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QPointF at = ListTwips(list, drop->position());
        const QString text = drop->mimeData()->hasText() ? drop->mimeData()->text() : QString();
        const int16_t shift = nodeglyph::shiftMask(drop->modifiers());
        // Ctrl alone copies the module, as the drop itself decides.
        const bool copy = (drop->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        drop->accept();
        host_.SlaveModuleListView_OLEDragDrop(text, shift, at.x(), at.y());
        return true;
      }
      default:
        return false;
    }
  }

  bool ListWidget(QEvent* event) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // A key's command comes with its release, which may follow the
        // release of Ctrl: the press decides it.
        const KeyStroke key = keys_.Press(*static_cast<QKeyEvent*>(event));
        events_.SlaveModuleListView_KeyDown(key);
        // Enter, Delete, the clipboard and the Ctrl keys are the list's own
        // commands.
        return key.IsCommand();
      }
      case QEvent::KeyRelease: {
        auto* release = static_cast<QKeyEvent*>(event);
        if (release->isAutoRepeat()) return false;
        events_.SlaveModuleListView_KeyUp(keys_.Release(*release));
        return false;
      }
      case QEvent::FocusOut:
        // A key that comes up after the focus came back went down elsewhere.
        keys_.Forget();
        return false;
      default:
        return false;
    }
  }

  bool CatalogViewport(QTreeWidget* catalog, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPointF at = ListTwips(catalog, mouse->position());
      host_.ModulesLvAsTv_MouseDown(ButtonOf(mouse->button()), nodeglyph::shiftMask(mouse->modifiers()), at.x(),
                                    at.y());
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) host_.ModulesLvAsTv_DblClick();
      return true;
    }
    return false;
  }

  BusViewParts& view_;
  BusViewHost& host_;
  ModuleListEvents& events_;
  PressedKeys keys_;
  // Where the left button went down on a row of the module list (viewport
  // pixels): a move far enough from there starts the row's drag.
  QPoint pressAt_;
  bool pressOnRow_ = false;
};

// The lists outlive the handlers while the view is taken down: their last
// focus events must not reach them.
ModuleListEvents::~ModuleListEvents() {
  delete filter_;
}

void ModuleListEvents::Connect() {
  auto* filter = new ModuleListFilter(view_, host_, *this);
  filter_ = filter;
  QTreeWidget* list = view_.SlaveModuleListView;
  QTreeWidget* catalog = view_.ModulesLvAsTv;
  // The list starts its drags itself: the drag carries the module's text.
  list->setDragEnabled(false);
  list->setAcceptDrops(true);
  list->viewport()->setAcceptDrops(true);
  for (QObject* watched : {static_cast<QObject*>(list), static_cast<QObject*>(list->viewport()),
                           static_cast<QObject*>(catalog), static_cast<QObject*>(catalog->viewport())})
    watched->installEventFilter(filter);
  // The catalog list is the module list's chooser in place: leaving it (a
  // click on another control of the view, a double-click that added the
  // module) or Escape hides it without a choice; a message box, the popup
  // menu or another window in front of it leave it open.
  auto* chooser = new InPlaceEditor(catalog, filter);
  chooser->SetOpensOnFocus(true);
  chooser->SetCommitKeys({});
  chooser->Commit = [this](const InPlaceEditor::Exit&) {
    host_.ModulesLvAsTv_LostFocus();
    return true;
  };
  chooser->Drop = [this] { host_.ModulesLvAsTv_LostFocus(); };
  // The module list loses the focus to another control of the view; the
  // popup menu and other windows take it only for a while.
  QObject::connect(qApp, &QApplication::focusChanged, filter, [this, list](QWidget* old, QWidget* now) {
    if (old == list && now != nullptr && now->window() == list->window()) SlaveModuleListView_LostFocus();
  });
  QObject::connect(catalog, &QTreeWidget::itemClicked, &host_.Window(), [this, catalog](QTreeWidgetItem* item) {
    host_.ModulesLvAsTv_ItemClick(catalog->indexOfTopLevelItem(item) + 1);
  });
}

void ModuleListEvents::StartDrag(QPoint pressAt) {
  QTreeWidget* list = view_.SlaveModuleListView;
  const QModelIndex index = list->indexAt(pressAt);
  if (!index.isValid()) return;
  SlaveModuleListView_ItemClick(index.row() + 1);
  auto data = std::make_unique<QMimeData>();
  int allowed = 3;
  host_.SlaveModuleListView_OLEStartDrag(data.get(), &allowed);
  if (allowed == 0 || !data->hasText()) return;
  auto* drag = new QDrag(list);
  drag->setMimeData(data.release());
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void ModuleListEvents::SlaveModuleListView_ItemClick(int row) {
  ModuleList& list = host_.Modules();
  PbCore& core = PbCore::Instance();
  // The row clicked is the one the commands act on, whatever the station's
  // file: a station whose file is missing keeps its lock, and its commands
  // say what they can do with its modules.
  view_.SlaveModuleLVItem = ModuleList::SlotOf(list.Row(row));
  ForgetCopiedStation(view_);
  if (const std::optional<StationTag> station = list.SelectedStation()) {
    core.PBCORE_SetActiveSlave(view_.pbNo, station->address);
    if (SetCurrentStationGsd(StationKind::Slave, station->gsdFile) < 0) return;
    if (core.PBCORE_GetGSDProperty(kGsdModularStation, EngineBlanks()) == 1 && core.TransferLength() >= 0) {
      const double modular = LeadingNumber(core.TransferText());
      if (modular == 1) view_.ModuleListLocked = false;
      if (modular == 0) view_.ModuleListLocked = true;
    }
  }
}

void ModuleListEvents::SlaveModuleListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  (void)Button;
  (void)Shift;
  LvHitTestInfo hit;
  HitTest(view_.SlaveModuleListView, X, Y, hit);
  if (hit.item < 0) return;
  view_.SlaveModuleLVItemInd = static_cast<int16_t>(hit.item + 1);
  host_.Modules().SelectRow(hit.item + 1);
}

void ModuleListEvents::SlaveModuleListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  (void)Shift;
  if (Button != 2) return;
  view_.ModuleListPasteX = X;
  view_.ModuleListPasteY = Y;
  LvHitTestInfo hit;
  HitTest(view_.SlaveModuleListView, X, Y, hit);
  if (hit.item < 0) return;
  const QTreeWidgetItem* row = host_.Modules().Row(hit.item + 1);
  if (row == nullptr || row->text(0).isEmpty()) return;
  const bool moduleRow = ModuleList::HoldsModule(row);
  if (moduleRow) ForgetCopiedStation(view_);
  host_.ModuleMenu().Open(moduleRow);
}

void ModuleListEvents::SlaveModuleListView_DblClick() {
  ModuleList& list = host_.Modules();
  QTreeWidgetItem* row = view_.SlaveModuleLVItem ? list.RowOfSlot(*view_.SlaveModuleLVItem) : nullptr;
  if (row == nullptr || row->text(0).isEmpty() || ModuleList::RowTag(row).isEmpty()) return;
  const QString description = row->text(2);
  const std::optional<StationTag> station = list.SelectedStation();
  const StationWindowOpeners& windows = StationWindows();
  if (!MonitorModeOn()) {
    if (!station || !windows.moduleProperties) return;
    PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, station->address);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A module of a station whose file is missing is shown read-only.
    windows.moduleProperties(description, static_cast<int16_t>(list.RowIndex(row)), station->address, view_.pbNo,
                             host_.StationWindowsView(), !list.FileMissing());
    QApplication::restoreOverrideCursor();
  } else {
    if (!view_.IsOnlineFlag || !station || !windows.moduleMonitor) return;
    windows.moduleMonitor(description, *ModuleList::SlotOf(row), station->address, host_.StationWindowsView(),
                          view_.pbNo);
  }
  view_.SlaveModuleLVItem.reset();
}

void ModuleListEvents::SlaveModuleListView_KeyDown(const KeyStroke& Key) {
  QTreeWidget* list = view_.SlaveModuleListView;
  const auto selectedSlot = [list] { return ModuleList::SlotOf(list->currentItem()); };
  if (Key.command == BusViewKey::Open) {
    view_.SlaveModuleLVItem = selectedSlot();
    if (Key.CtrlAlone() && MonitorModeOn())
      host_.ModuleLVPopUpMenuObjectProperty_Click();
    else
      SlaveModuleListView_DblClick();
    return;
  }
  if (Key.command == BusViewKey::Delete) view_.SlaveModuleLVItem = selectedSlot();
  if (Key.command == BusViewKey::Copy) {
    view_.SlaveModuleLVItem = selectedSlot();
    if (!ModuleList::HoldsModule(list->currentItem())) view_.SlaveModuleLVItem.reset();
  }
  if (Key.command == BusViewKey::ToCatalog) {
    if (TreLLAN* main = TreLLAN::Instance()) main->FocusDeviceCatalog();
    return;
  }
  if (Key.command == BusViewKey::ToGraphic) {
    view_.InnerProfibusFrameWidget->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  if (Key.command == BusViewKey::NextStation || Key.command == BusViewKey::PreviousStation) {
    const int16_t next = host_.GetNextDeviceIndex(Key.command == BusViewKey::NextStation ? 0 : -1);
    if (next == 0) return;
    view_.OldIndex = view_.ActiveIndex;
    host_.NodeGlyph_GotFocus(next);
    host_.MoveInnerProfibusFrameToSlave(next);
  }
}

void ModuleListEvents::SlaveModuleListView_KeyUp(const KeyStroke& Key) {
  ModuleList& list = host_.Modules();
  ModulePopup& popup = host_.ModuleMenu();
  QTreeWidgetItem* row = view_.SlaveModuleLVItem ? list.RowOfSlot(*view_.SlaveModuleLVItem) : nullptr;
  if (row == nullptr || row->text(0).isEmpty()) return;
  // A compact station's list takes only the deletion of a module that must go.
  if (view_.ModuleListLocked && Key.command != BusViewKey::Delete) return;
  if (Key.command == BusViewKey::Delete) {
    popup.ModuleLVPopUpMenuDelete_Click();
  } else if (Key.command == BusViewKey::Copy) {
    if (ModuleList::HoldsModule(row)) popup.ModuleLVPopUpMenuCopy_Click();
  } else if (Key.command == BusViewKey::Paste) {
    const ModuleClipboard& clipboard = popup.Clipboard();
    if (clipboard.source && list.RowOfSlot(*clipboard.source) != nullptr) {
      if (ModuleList::HoldsModule(row)) {
        // No module is pasted over another: the cut mark is taken back.
        popup.ClearCutMarks();
        view_.SlaveModuleListView->viewport()->update();
        return;
      }
      popup.ModuleLVPopUpMenuPaste_Click();
    }
  } else if (Key.command == BusViewKey::Cut) {
    popup.ModuleLVPopUpMenuCut_Click();
  }
  view_.SlaveModuleListView->setFocus(Qt::OtherFocusReason);
}

void ModuleListEvents::SlaveModuleListView_LostFocus() {
  // The mark lives only while the user works in the list.
  host_.ModuleMenu().Clipboard().source.reset();
  host_.ModuleMenu().ClearCutMarks();
}
