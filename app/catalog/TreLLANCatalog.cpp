// The catalog object and its hook into the main window's panel; its concerns
// are the collaborators': tree building, tree events, install, removal,
// folder switch and the panel.
#include "catalog/TreLLANCatalog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>

#include "catalog/CatalogBusView.h"
#include "catalog/CatalogCommands.h"
#include "catalog/CatalogFolderSwitch.h"
#include "catalog/CatalogInstall.h"
#include "catalog/CatalogPanel.h"
#include "catalog/CatalogRemoval.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTreeBuilder.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {
// Handing back a reference to the function's static pointer lets the constructor and destructor
// write the same slot that Instance() reads. It is null until a catalog has been constructed.
TreLLANCatalog*& TheCatalog() {
  static TreLLANCatalog* catalog = nullptr;
  return catalog;
}
}  // namespace

// Members are initialised in the order the header declares them, so state_ and treeBuilder_ must
// stay declared ahead of the collaborators that take references to them. The casts to CatalogHost
// are made here because that base is private: make_unique could not do the conversion itself.
TreLLANCatalog::TreLLANCatalog()
    : QObject(),
      treeBuilder_(std::make_unique<CatalogTreeBuilder>(state_, static_cast<CatalogHost&>(*this))),
      commands_(std::make_unique<CatalogCommands>(state_, static_cast<CatalogHost&>(*this), *treeBuilder_)),
      install_(std::make_unique<CatalogInstall>(state_, static_cast<CatalogHost&>(*this), *treeBuilder_)),
      removal_(std::make_unique<CatalogRemoval>(state_, static_cast<CatalogHost&>(*this), *treeBuilder_)),
      folderSwitch_(std::make_unique<CatalogFolderSwitch>(state_, static_cast<CatalogHost&>(*this), *treeBuilder_)),
      panel_(std::make_unique<CatalogPanel>(state_)) {
  TheCatalog() = this;
}

TreLLANCatalog::~TreLLANCatalog() {
  // The slot is cleared only if it still points here. If a second catalog is constructed before
  // the first is destroyed, the second has taken the slot and the first one's end must not empty
  // it.
  if (TheCatalog() == this) TheCatalog() = nullptr;
}

TreLLANCatalog* TreLLANCatalog::Instance() {
  return TheCatalog();
}

void InstallDeviceCatalog() {
  // Only the factory is registered here; a catalog comes into being when the factory is called,
  // and its constructor then makes it the one Instance() answers.
  SetDeviceCatalogFactory([] { return std::make_unique<TreLLANCatalog>(); });
}

void ApplyNodeIcon(const TreLLAN& main, QTreeWidgetItem* node) {
  int image = node->data(0, kRoleImage).toInt();
  const int expanded = node->data(0, kRoleExpanded).toInt();
  // The expanded picture replaces the normal one only when the node has one. With image 3 and
  // expanded 4, an open node gets 4 and a closed one 3; with expanded 0 it stays at 3 either way.
  if (node->isExpanded() && expanded > 0) image = expanded;
  const int selected = node->data(0, kRoleSelected).toInt();
  QIcon icon;
  if (image > 0) {
    for (const QSize& size : main.GSDImage(image).availableSizes())
      icon.addPixmap(main.GSDImage(image).pixmap(size), QIcon::Normal);
  }
  // Without a selected picture no pixmap is added for that mode, and Qt derives the selected look
  // from the normal one.
  if (selected > 0) {
    for (const QSize& size : main.GSDImage(selected).availableSizes())
      icon.addPixmap(main.GSDImage(selected).pixmap(size), QIcon::Selected);
  }
  // Set even when the icon is empty, so a node whose indexes went to 0 loses its former picture.
  node->setIcon(0, icon);
}

// Overrides the private CatalogHost method, so the collaborators reach it through the host
// reference they were given.
void TreLLANCatalog::Attach(TreLLAN& main) {
  // A repeated call for the same window must stop here: going on would connect the tree's signals
  // twice and lay a second label over the panel.
  if (state_.main == &main) return;
  state_.main = &main;
  state_.tree = main.GSDTreeView;
  // The catalog starts its drags itself: a press selects the node under the
  // pointer and a move beyond the drag distance hands over the catalog text.
  state_.tree->setDragEnabled(false);
  state_.tree->installEventFilter(this);
  // Mouse events of an item view arrive at its viewport, while keys and focus arrive at the tree
  // itself, so both need the filter.
  state_.tree->viewport()->installEventFilter(this);
  connect(state_.tree, &QTreeWidget::itemExpanded, this, &TreLLANCatalog::GSDTreeView_Expand);
  connect(state_.tree, &QTreeWidget::itemCollapsed, this, &TreLLANCatalog::GSDTreeView_Collapse);

  // The panel: the collapse handle over the folder label's right end, the
  // splitter bar to the panel's right.
  QWidget* panel = main.GSDPicture;
  panel->installEventFilter(this);
  panel->setMinimumWidth(TwipsToPixels(kPanelCollapsedTwips));
  state_.GSDLabel = new QLabel(QStringLiteral("<<"), panel);
  state_.GSDLabel->setObjectName(QStringLiteral("GSDLabel"));
  state_.GSDLabel->setAlignment(Qt::AlignCenter);
  state_.GSDLabel->setCursor(Qt::PointingHandCursor);
  state_.GSDLabel->installEventFilter(this);
  // The cast gives null when the panel's parent is not a splitter; the panel then simply has no
  // bar to drag, and eventFilter checks for this too.
  state_.splitter = qobject_cast<QSplitter*>(panel->parentWidget());
  // Handle 1 lies between the first two widgets, so it exists only when the splitter holds at
  // least two.
  if (state_.splitter != nullptr && state_.splitter->count() > 1) state_.splitter->handle(1)->installEventFilter(this);
  panel_->SetPanelWidth(kPanelExpandedTwips);
  // A child created under a parent that is already visible stays hidden until it is shown
  // explicitly.
  state_.GSDLabel->show();
  panel_->PanelResized();
}

CatalogBusView* TreLLANCatalog::ActiveBusView() const {
  if (state_.main == nullptr || state_.main->MdiArea == nullptr) return nullptr;
  QMdiSubWindow* child = state_.main->MdiArea->currentSubWindow();
  // The cast goes sideways from QWidget to an interface that the same object may also implement; a
  // child window of another kind gives null.
  return child ? dynamic_cast<CatalogBusView*>(child->widget()) : nullptr;
}

// Returning true keeps an event from its widget, false lets the widget handle it as well. Each
// branch picks one according to whether the catalog replaces the widget's own behaviour or only
// listens in.
bool TreLLANCatalog::eventFilter(QObject* watched, QEvent* event) {
  // Before Attach there is no tree, and the viewport comparison below would go through a null
  // pointer.
  if (state_.main == nullptr) return false;
  if (watched == state_.tree) {
    if (event->type() == QEvent::FocusIn) GSDTreeView_GotFocus();
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      GSDTreeView_KeyDown(static_cast<Qt::Key>(key->key()), key->modifiers());
    }
    return false;
  }
  if (watched == state_.tree->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      GSDTreeView_MouseDown(mouse->position().toPoint());
      // Every button reaches the press handler above, but only the left one arms a drag.
      pressed_ = mouse->button() == Qt::LeftButton;
      pressPosition_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The distance is the sum of both offsets. With a start distance of 10, a press at (20,20)
      // and a move to (26,23) gives 9 and does nothing; (26,24) gives 10 and starts the drag.
      if ((mouse->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before the call, so further moves arriving while FinishDrag runs cannot start a
        // second drag from the same press.
        pressed_ = false;
        commands_->FinishDrag(state_.tree->currentItem());
        return true;
      }
    }
    return false;
  }
  if (watched == state_.GSDLabel && event->type() == QEvent::MouseButtonRelease) {
    GSDLabel_Click();
    return true;
  }
  if (watched == state_.main->GSDPicture) {
    if (event->type() == QEvent::FocusIn) GSDPicture_GotFocus();
    if (event->type() == QEvent::Resize) panel_->PanelResized();
    return false;
  }
  // Looked up anew for each event, with the same count check as in Attach, since handle(1) is null
  // once fewer than two widgets remain.
  if (state_.splitter != nullptr && state_.splitter->count() > 1 && watched == state_.splitter->handle(1)) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        GSDSplit_MouseDown();
        // Press, move and release are all withheld from the handle, so QSplitter never starts its
        // own drag beside the panel's.
        return true;
      // The position is relative to the handle and is passed on in twips, 15 to the pixel: a
      // pointer 4 pixels left of the handle's origin gives -60. Moves outside a drag are swallowed
      // without effect.
      case QEvent::MouseMove:
        // Only a mouse event may be taken as one: the handle gets others too.
        if (state_.GSDSplitMoving == 1)
          GSDSplit_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x() * 15);
        return true;
      case QEvent::MouseButtonRelease:
        GSDSplit_MouseUp();
        return true;
      default:
        return false;
    }
  }
  return false;
}

// ---- Catalog tree ----

void TreLLANCatalog::ApplyLanguage(TreLLAN& main) {
  treeBuilder_->ApplyLanguage(main);
}

bool TreLLANCatalog::InitializeTreeView(TreLLAN& main, const QString& gsdFolder) {
  return treeBuilder_->InitializeTreeView(main, gsdFolder);
}

bool TreLLANCatalog::FillIn_GSD_TreeView(const QString& gsdFilePath, QTreeWidgetItem* root, const QString& shownPath) {
  return treeBuilder_->FillIn_GSD_TreeView(gsdFilePath, root, shownPath);
}

void TreLLANCatalog::FillInModulesToDevice(const QString& gsdFileName, QTreeWidgetItem* device) {
  treeBuilder_->FillInModulesToDevice(gsdFileName, device);
}

void TreLLANCatalog::SortCatalogNodes() {
  treeBuilder_->SortCatalogNodes();
}

void TreLLANCatalog::SetSlavePicture(int16_t family, QTreeWidgetItem* device) {
  treeBuilder_->SetSlavePicture(family, device);
}

void TreLLANCatalog::GSDTreeView_Expand(QTreeWidgetItem* node) {
  commands_->GSDTreeView_Expand(node);
}

void TreLLANCatalog::GSDTreeView_Collapse(QTreeWidgetItem* node) {
  commands_->GSDTreeView_Collapse(node);
}

void TreLLANCatalog::GSDTreeView_GotFocus() {
  commands_->GSDTreeView_GotFocus();
}

// The position is in viewport coordinates. eventFilter calls this before it arms the drag, and a
// later drag takes whatever node is the tree's current item by then.
void TreLLANCatalog::GSDTreeView_MouseDown(const QPoint& position) {
  commands_->GSDTreeView_MouseDown(position);
}

void TreLLANCatalog::GSDTreeView_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  commands_->GSDTreeView_KeyDown(key, modifiers);
}

void TreLLANCatalog::GSDTreeView_ContextMenu(TreLLAN& main, const QPoint& position) {
  commands_->GSDTreeView_ContextMenu(main, position);
}

void TreLLANCatalog::GSDTreeView_MouseUp(const QPoint& position, bool openPopup) {
  commands_->GSDTreeView_MouseUp(position, openPopup);
}

void TreLLANCatalog::GSDPopUPAddDeviceToBusView_Click(TreLLAN& main) {
  commands_->GSDPopUPAddDeviceToBusView_Click(main);
}

void TreLLANCatalog::GSDPopUpOpenGSDWithViewer_Click(TreLLAN& main) {
  commands_->GSDPopUpOpenGSDWithViewer_Click(main);
}

QMimeData* TreLLANCatalog::GSDTreeView_OLEStartDrag(int* allowedEffect) {
  return commands_->GSDTreeView_OLEStartDrag(allowedEffect);
}

void TreLLANCatalog::ToolsInstallNewGSD_Click(TreLLAN& main, int16_t multiSelection, const QString& gsdFileName) {
  install_->ToolsInstallNewGSD_Click(main, multiSelection, gsdFileName);
}

void TreLLANCatalog::GSDPopUpDeinstallGSDFile_Click(TreLLAN& main) {
  removal_->GSDPopUpDeinstallGSDFile_Click(main);
}

void TreLLANCatalog::MenuFileOpenNewGSDPath_Click(TreLLAN& main) {
  folderSwitch_->MenuFileOpenNewGSDPath_Click(main);
}

int TreLLANCatalog::PanelWidthTwips() const {
  return panel_->PanelWidthTwips();
}

void TreLLANCatalog::GSDPicture_GotFocus() {
  panel_->GSDPicture_GotFocus();
}

void TreLLANCatalog::GSDLabel_Click() {
  panel_->GSDLabel_Click();
}

void TreLLANCatalog::GSDSplit_MouseDown() {
  panel_->GSDSplit_MouseDown();
}

void TreLLANCatalog::GSDSplit_MouseUp() {
  panel_->GSDSplit_MouseUp();
}

// Called by eventFilter only while GSDSplitMoving is 1; xTwips is an offset from the handle's left
// edge, not a panel width, and can be negative.
void TreLLANCatalog::GSDSplit_MouseMove(int xTwips) {
  panel_->GSDSplit_MouseMove(xTwips);
}
