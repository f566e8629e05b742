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
TreLLANCatalog*& TheCatalog() {
  static TreLLANCatalog* catalog = nullptr;
  return catalog;
}
}  // namespace

TreLLANCatalog::TreLLANCatalog()
    : QObject(),
      treeBuilder_(std::make_unique<CatalogTreeBuilder>(*this)),
      commands_(std::make_unique<CatalogCommands>(*this)),
      install_(std::make_unique<CatalogInstall>(*this)),
      removal_(std::make_unique<CatalogRemoval>(*this)),
      folderSwitch_(std::make_unique<CatalogFolderSwitch>(*this)),
      panel_(std::make_unique<CatalogPanel>(*this)) {
  TheCatalog() = this;
}

TreLLANCatalog::~TreLLANCatalog() {
  if (TheCatalog() == this) TheCatalog() = nullptr;
}

TreLLANCatalog* TreLLANCatalog::Instance() {
  return TheCatalog();
}

void InstallDeviceCatalog() {
  SetDeviceCatalogFactory([] { return std::make_unique<TreLLANCatalog>(); });
}

void ApplyNodeIcon(const TreLLAN& main, QTreeWidgetItem* node) {
  int image = node->data(0, kRoleImage).toInt();
  const int expanded = node->data(0, kRoleExpanded).toInt();
  if (node->isExpanded() && expanded > 0) image = expanded;
  const int selected = node->data(0, kRoleSelected).toInt();
  QIcon icon;
  if (image > 0) {
    for (const QSize& size : main.GSDImage(image).availableSizes())
      icon.addPixmap(main.GSDImage(image).pixmap(size), QIcon::Normal);
  }
  if (selected > 0) {
    for (const QSize& size : main.GSDImage(selected).availableSizes())
      icon.addPixmap(main.GSDImage(selected).pixmap(size), QIcon::Selected);
  }
  node->setIcon(0, icon);
}

void TreLLANCatalog::Attach(TreLLAN& main) {
  if (main_ == &main) return;
  main_ = &main;
  tree_ = main.GSDTreeView;
  // The catalog starts its drags itself: a press selects the node under the
  // pointer and a move beyond the drag distance hands over the catalog text.
  tree_->setDragEnabled(false);
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  connect(tree_, &QTreeWidget::itemExpanded, this, &TreLLANCatalog::GSDTreeView_Expand);
  connect(tree_, &QTreeWidget::itemCollapsed, this, &TreLLANCatalog::GSDTreeView_Collapse);

  // The panel: the collapse handle over the folder label's right end, the
  // splitter bar to the panel's right.
  QWidget* panel = main.GSDPicture;
  panel->installEventFilter(this);
  panel->setMinimumWidth(TwipsToPixels(kPanelCollapsedTwips));
  GSDLabel = new QLabel(QStringLiteral("<<"), panel);
  GSDLabel->setObjectName(QStringLiteral("GSDLabel"));
  GSDLabel->setAlignment(Qt::AlignCenter);
  GSDLabel->setCursor(Qt::PointingHandCursor);
  GSDLabel->installEventFilter(this);
  splitter_ = qobject_cast<QSplitter*>(panel->parentWidget());
  if (splitter_ != nullptr && splitter_->count() > 1) splitter_->handle(1)->installEventFilter(this);
  SetPanelWidth(kPanelExpandedTwips);
  GSDLabel->show();
  panel_->PanelResized();
}

CatalogBusView* TreLLANCatalog::ActiveBusView() const {
  if (main_ == nullptr || main_->MdiArea == nullptr) return nullptr;
  QMdiSubWindow* child = main_->MdiArea->currentSubWindow();
  return child ? dynamic_cast<CatalogBusView*>(child->widget()) : nullptr;
}

bool TreLLANCatalog::eventFilter(QObject* watched, QEvent* event) {
  if (main_ == nullptr) return false;
  if (watched == tree_) {
    if (event->type() == QEvent::FocusIn) GSDTreeView_GotFocus();
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      int shift = 0;
      if (key->modifiers() & Qt::ShiftModifier) shift |= 1;
      if (key->modifiers() & Qt::ControlModifier) shift |= 2;
      if (key->modifiers() & Qt::AltModifier) shift |= 4;
      int code = key->key();
      if (code == Qt::Key_Insert) code = 45;
      if (code == Qt::Key_Return || code == Qt::Key_Enter) code = 13;
      GSDTreeView_KeyDown(code, shift);
    }
    return false;
  }
  if (watched == tree_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      GSDTreeView_MouseDown(mouse->position().toPoint());
      pressed_ = mouse->button() == Qt::LeftButton;
      pressPosition_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if ((mouse->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        pressed_ = false;
        FinishDrag(tree_->currentItem());
        return true;
      }
    }
    return false;
  }
  if (watched == GSDLabel && event->type() == QEvent::MouseButtonRelease) {
    GSDLabel_Click();
    return true;
  }
  if (watched == main_->GSDPicture) {
    if (event->type() == QEvent::FocusIn) GSDPicture_GotFocus();
    if (event->type() == QEvent::Resize) panel_->PanelResized();
    return false;
  }
  if (splitter_ != nullptr && splitter_->count() > 1 && watched == splitter_->handle(1)) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        GSDSplit_MouseDown();
        return true;
      case QEvent::MouseMove:
        // Only a mouse event may be taken as one: the handle gets others too.
        if (GSDSplitMoving == 1) GSDSplit_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x() * 15);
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

QTreeWidgetItem* TreLLANCatalog::AddNode(QTreeWidgetItem* parent, const QString& text, int image, int selected) {
  return treeBuilder_->AddNode(parent, text, image, selected);
}

void TreLLANCatalog::AddPlaceholder(QTreeWidgetItem* device) {
  treeBuilder_->AddPlaceholder(device);
}

QTreeWidgetItem* TreLLANCatalog::FindChild(QTreeWidgetItem* parent, const QString& text) const {
  return treeBuilder_->FindChild(parent, text);
}

void TreLLANCatalog::DeleteItem(QTreeWidgetItem* item) {
  treeBuilder_->DeleteItem(item);
}

void TreLLANCatalog::ApplyLanguage(TreLLAN& main) {
  treeBuilder_->ApplyLanguage(main);
}

bool TreLLANCatalog::InitializeTreeView(TreLLAN& main, const QString& gsdFolder) {
  return treeBuilder_->InitializeTreeView(main, gsdFolder);
}

bool TreLLANCatalog::FillIn_GSD_TreeView(const QString& gsdFilePath, QTreeWidgetItem* root, const QString& shownPath) {
  return treeBuilder_->FillIn_GSD_TreeView(gsdFilePath, root, shownPath);
}

void TreLLANCatalog::PlaceSlave(const QString& name) {
  treeBuilder_->PlaceSlave(name);
}

void TreLLANCatalog::PlaceMaster(const QString& name) {
  treeBuilder_->PlaceMaster(name);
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

void TreLLANCatalog::GSDTreeView_MouseDown(const QPoint& position) {
  commands_->GSDTreeView_MouseDown(position);
}

void TreLLANCatalog::GSDTreeView_KeyDown(int keyCode, int shift) {
  commands_->GSDTreeView_KeyDown(keyCode, shift);
}

void TreLLANCatalog::InsertKey(QTreeWidgetItem* node) {
  commands_->InsertKey(node);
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

void TreLLANCatalog::FinishDrag(QTreeWidgetItem* pressed) {
  commands_->FinishDrag(pressed);
}

void TreLLANCatalog::ToolsInstallNewGSD_Click(TreLLAN& main, int16_t multiSelection, const QString& gsdFileName) {
  install_->ToolsInstallNewGSD_Click(main, multiSelection, gsdFileName);
}

void TreLLANCatalog::InstallGSDFile(const QString& folder, const QString& name) {
  install_->InstallGSDFile(folder, name);
}

bool TreLLANCatalog::AddCatalogFileToTree(const QString& catalogFile, const QString& chosenFile) {
  return install_->AddCatalogFileToTree(catalogFile, chosenFile);
}

bool TreLLANCatalog::ReplaceInstalledFile(const QString& source, const QString& catalogFile, const QString& name) {
  return install_->ReplaceInstalledFile(source, catalogFile, name);
}

void TreLLANCatalog::Find_Delete_Node(const QString& name) {
  install_->Find_Delete_Node(name);
}

void TreLLANCatalog::PictureStep() {
  install_->PictureStep();
}

bool TreLLANCatalog::PictureSharedByOtherGsd(const QString& pictureName, const QString& exceptName) {
  return removal_->PictureSharedByOtherGsd(pictureName, exceptName);
}

void TreLLANCatalog::GSDPopUpDeinstallGSDFile_Click(TreLLAN& main) {
  removal_->GSDPopUpDeinstallGSDFile_Click(main);
}

void TreLLANCatalog::RemoveNodeAndEmptyParents(QTreeWidgetItem* node) {
  removal_->RemoveNodeAndEmptyParents(node);
}

void TreLLANCatalog::MenuFileOpenNewGSDPath_Click(TreLLAN& main) {
  folderSwitch_->MenuFileOpenNewGSDPath_Click(main);
}

bool TreLLANCatalog::CopyGSDFilesToNewDirectory(const QString& oldFolder) {
  return folderSwitch_->CopyGSDFilesToNewDirectory(oldFolder);
}

int TreLLANCatalog::PanelWidthTwips() const {
  return panel_->PanelWidthTwips();
}

void TreLLANCatalog::SetPanelWidth(int twips) {
  panel_->SetPanelWidth(twips);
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

void TreLLANCatalog::GSDSplit_MouseMove(int xTwips) {
  panel_->GSDSplit_MouseMove(xTwips);
}
