// The catalog tree: rebuilding it from a catalog folder, filling in one GSD
// file, the module nodes of a device, the sorting and the device pictures.
#include "catalog/CatalogTreeBuilder.h"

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
#include "catalog/CatalogFiles.h"
#include "catalog/CatalogInstallReport.h"
#include "catalog/CatalogRules.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

constexpr QChar kCR = QChar(13);

// The rebuild runs the event loop between files; a second rebuild started
// from there would empty the tree under the first one.
class RebuildGuard {
 public:
  explicit RebuildGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~RebuildGuard() { flag_ = false; }
  RebuildGuard(const RebuildGuard&) = delete;
  RebuildGuard& operator=(const RebuildGuard&) = delete;

 private:
  bool& flag_;
};

bool IsInside(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* n = node; n != nullptr; n = n->parent()) {
    if (n == ancestor) return true;
  }
  return false;
}

}  // namespace

// ---- Catalog tree ----

namespace {

// The order of a sorted level: by text without regard to letter case, then
// with it, then by tag (the file of a device), so that nodes of one text
// stand in the same order however their files came in.
bool SortsBefore(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  if (const int c = QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive)) return c < 0;
  if (const int c = QString::compare(a->text(0), b->text(0), Qt::CaseSensitive)) return c < 0;
  return a->data(0, kRoleTag).toString() < b->data(0, kRoleTag).toString();
}

void SortChildren(QTreeWidgetItem* parent) {
  parent->setData(0, kRoleSorted, true);
  QList<QTreeWidgetItem*> children = parent->takeChildren();
  std::stable_sort(children.begin(), children.end(), SortsBefore);
  parent->addChildren(children);
}

// A node's place among the children of a sorted parent.
void Resort(QTreeWidgetItem* node) {
  QTreeWidgetItem* parent = node->parent();
  if (parent == nullptr || !parent->data(0, kRoleSorted).toBool()) return;
  const int from = parent->indexOfChild(node);
  int at = 0;
  while (at < parent->childCount() && (parent->child(at) == node || !SortsBefore(node, parent->child(at)))) ++at;
  // `at` counts the node itself when it stands before its place.
  if (at > from) --at;
  if (at == from) return;
  // Taken out of the tree, a node and its children forget that they were
  // open.
  QList<QTreeWidgetItem*> open;
  QList<QTreeWidgetItem*> pending{node};
  while (!pending.isEmpty()) {
    QTreeWidgetItem* n = pending.takeFirst();
    if (n->isExpanded()) open << n;
    for (int i = 0; i < n->childCount(); ++i) pending << n->child(i);
  }
  // Opening them again only puts back what was shown: the tree's handlers
  // stay out of it. An open device's handler would build its module nodes
  // anew and delete those collected here, which may be open as well (the
  // + key marks a module open, the * key every node below the one chosen).
  // The chosen node, when it moves with them, stays chosen; the tree would
  // otherwise choose a neighbour as it is taken out.
  QTreeWidget* tree = node->treeWidget();
  const QSignalBlocker quiet(tree);
  QTreeWidgetItem* current = tree != nullptr ? tree->currentItem() : nullptr;
  if (current != nullptr && !IsInside(current, node)) current = nullptr;
  parent->takeChild(from);
  parent->insertChild(at, node);
  for (QTreeWidgetItem* n : open) n->setExpanded(true);
  if (current != nullptr) {
    tree->setCurrentItem(current);
    current->setSelected(true);
  }
}

}  // namespace

QTreeWidgetItem* CatalogTreeBuilder::AddNode(QTreeWidgetItem* parent, const QString& text, int image, int selected) {
  auto* node = new QTreeWidgetItem(QStringList{text});
  // The narrow panel cuts long names: the tool tip shows them whole.
  node->setToolTip(0, PlainToolTip(text));
  node->setData(0, kRoleTag, QString());
  node->setData(0, kRoleImage, image);
  node->setData(0, kRoleSelected, selected);
  node->setData(0, kRoleExpanded, 0);
  parent->addChild(node);
  Resort(node);
  if (state_.main != nullptr) ApplyNodeIcon(*state_.main, node);
  return node;
}

void CatalogTreeBuilder::SetFileTag(QTreeWidgetItem* node, const QString& kind, const QString& file,
                                    const QString& rest) {
  node->setData(0, kRoleTag, kind + QLatin1Char('@') + file + rest);
  // Two files of one device (revisions with other modules) give entries of
  // one text: the tool tip names the file of each.
  node->setToolTip(
      0, PlainToolTip(ReadableBeginning(node->text(0)) + QLatin1Char('\n') + LngText("/MDIForm/TVGsdFile").arg(file)));
  Resort(node);
}

void CatalogTreeBuilder::AddPlaceholder(QTreeWidgetItem* device) {
  auto* placeholder = new QTreeWidgetItem(QStringList{kPlaceholderText});
  placeholder->setData(0, kRoleTag, QString());
  device->addChild(placeholder);
}

QTreeWidgetItem* CatalogTreeBuilder::FindChild(QTreeWidgetItem* parent, const QString& text) const {
  for (int i = 0; i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == text) return parent->child(i);
  }
  return nullptr;
}

void CatalogTreeBuilder::DeleteItem(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  if (IsInside(state_.TVNewDeviceNode, item)) state_.TVNewDeviceNode = nullptr;
  if (IsInside(state_.GSDPopUpNode, item)) state_.GSDPopUpNode = nullptr;
  if (IsInside(state_.TVRootNode, item)) state_.TVRootNode = nullptr;
  delete item;
}

void CatalogTreeBuilder::DeleteNodeAndEmptyParents(QTreeWidgetItem* node) {
  if (node == nullptr) return;
  QTreeWidgetItem* top = node;
  while (top->parent() != nullptr) top = top->parent();
  const QString rootText = top->text(0);

  while (node->childCount() > 0) DeleteItem(node->child(0));
  QTreeWidgetItem* parent = node->parent();
  if (parent == nullptr) return;
  DeleteItem(node);
  if (parent->text(0) == state_.main->StrTVMaster) return;
  QTreeWidgetItem* current = parent;
  if (parent->childCount() == 0) {
    current = parent->parent();
    DeleteItem(parent);
  }
  while (current != nullptr && current->text(0) != rootText) {
    QTreeWidgetItem* above = current->parent();
    if (above == nullptr) return;
    if (current->childCount() == 0) DeleteItem(current);
    current = above;
  }
}

namespace {

// The caption of every family (0 to 256) in the main window's current texts.
std::array<QString, 257> FamilyCaptions(const TreLLAN& main) {
  const std::array<const QString*, 13> families = {&main.StrGeneral, &main.StrDrives,  &main.StrSwitchingDevices,
                                                   &main.StrIO,      &main.StrValves,  &main.StrControllers,
                                                   &main.StrHMI,     &main.StrEncoder, &main.StrNC,
                                                   &main.StrGateway, &main.StrPLCs,    &main.StrIdentSystems,
                                                   &main.StrPA};
  std::array<QString, 257> captions;
  for (size_t f = 0; f < captions.size(); ++f) captions[f] = f < families.size() ? *families[f] : main.StrOthers;
  return captions;
}

}  // namespace

void CatalogTreeBuilder::ApplyLanguage(TreLLAN& main) {
  if (state_.tree == nullptr || state_.TVRootNode == nullptr) return;
  const auto retitle = [](QTreeWidgetItem* node, const QString& text) {
    if (node == nullptr || text.isEmpty()) return;
    node->setText(0, text);
    node->setToolTip(0, PlainToolTip(text));
  };
  const std::array<QString, 257> captions = FamilyCaptions(main);
  // Each category node is found by the caption it was made with.
  QList<QPair<QTreeWidgetItem*, QString>> renamed;
  for (size_t f = 0; f < captions.size(); ++f) {
    const QString& former = state_.CategoryCaptions[f];
    if (former.isEmpty() || former == captions[f]) continue;
    for (int c = 0; c < state_.TVRootNode->childCount(); ++c) {
      QTreeWidgetItem* category = state_.TVRootNode->child(c);
      if (category->text(0) == former) renamed.append({category, captions[f]});
    }
  }
  for (const auto& [node, text] : renamed) retitle(node, text);
  // The new captions sort differently.
  if (state_.TVRootNode->data(0, kRoleSorted).toBool()) {
    for (const auto& [node, text] : renamed) Resort(node);
  }
  state_.CategoryCaptions = captions;
  retitle(state_.TVRootNode, main.StrRootElement);
  const int rootAt = state_.tree->indexOfTopLevelItem(state_.TVRootNode);
  retitle(state_.tree->topLevelItem(rootAt + 1), main.StrTVMaster);
}

bool CatalogTreeBuilder::InitializeTreeView(TreLLAN& main, const QString& gsdFolder) {
  host_.Attach(main);
  if (state_.rebuilding) return false;
  RebuildGuard guard(state_.rebuilding);
  QPointer<TreLLAN> alive(&main);

  state_.CategoryCaptions = FamilyCaptions(main);

  state_.TVRootNode = nullptr;
  state_.TVNewDeviceNode = nullptr;
  state_.GSDPopUpNode = nullptr;
  state_.tree->clear();

  auto* root = new QTreeWidgetItem(state_.tree, QStringList{main.StrRootElement});
  root->setData(0, kRoleImage, 1);
  root->setData(0, kRoleSelected, 2);
  root->setData(0, kRoleTag, kTagRoot);
  root->setData(0, kRoleExpanded, 1);
  root->setData(0, kRoleSorted, true);
  ApplyNodeIcon(main, root);
  state_.TVRootNode = root;
  auto* masters = new QTreeWidgetItem(state_.tree, QStringList{main.StrTVMaster});
  masters->setData(0, kRoleTag, QString());
  masters->setData(0, kRoleImage, 9);
  masters->setData(0, kRoleSelected, 9);
  masters->setData(0, kRoleExpanded, 9);
  masters->setData(0, kRoleSorted, true);
  ApplyNodeIcon(main, masters);

  const QDir dir(gsdFolder);
  if (gsdFolder.isEmpty() || !dir.exists() || !QFileInfo(gsdFolder).isReadable()) return false;
  // Sorted by name: the file system gives no order of its own here.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  bool result = false;
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) continue;
    if (!PassesGsdNameRule(entry.fileName())) continue;
    if (state_.TVRootNode == nullptr) break;
    FillIn_GSD_TreeView(gsdFolder + QLatin1Char('/') + entry.fileName(), state_.TVRootNode);
    result = true;
    QCoreApplication::processEvents();
    if (alive.isNull()) return result;
  }
  SortCatalogNodes();
  main.TreeViewInitialized = true;
  return result;
}

bool CatalogTreeBuilder::FillIn_GSD_TreeView(const QString& gsdFilePath, QTreeWidgetItem* root,
                                             const QString& shownPath) {
  PbCore& core = PbCore::Instance();
  const QString shown = shownPath.isEmpty() ? gsdFilePath : shownPath;
  const QString title = QStringLiteral("PBCORE_Install ") + LngText("/Error/ErrFunction");

  QString name = gsdFilePath.mid(gsdFilePath.lastIndexOf(QLatin1Char('/')) + 1);
  while (name.endsWith(QLatin1Char(' '))) name.chop(1);
  const QString head = shown + kCR + kCR;
  const auto refuse = [&](const QString& reason, bool box) {
    TellRefusal(state_.report, QFileInfo(shown).fileName(), reason, box ? head + reason : QString(), MsgCritical,
                title);
  };
  // Node tags are split at "@": such a name would be cut apart by every
  // command that reads the tag.
  if (name.contains(QLatin1Char('@'))) {
    refuse(LngText("/Error/ErrGSDFileNameAt"), true);
    return false;
  }

  state_.installWarning.clear();
  const int32_t rc = core.PBCORE_Install(gsdFilePath);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  if (rc < 0) {
    const QString engineText = core.TransferText();
    const bool hasText = core.TransferLength() >= 0;
    // The engine's text names what is missing or wrong: it goes on a line of
    // its own below the sentence.
    switch (rc) {
      case PBCORE_ERR_GSD_INCOMPLETE:
        refuse(LngText("/Error/ErrGSDNotComplete") + kCR + engineText, hasText);
        break;
      case PBCORE_ERR_GSD_INCONSISTENT:
        refuse(LngText("/Error/ErrGSDInconsistent") + kCR + engineText, hasText);
        break;
      case PBCORE_ERR_GSD_DOUBLE_NAME:
        refuse(LngText("/Error/ErrGSDDoubleFName") + kCR + engineText, hasText);
        break;
      case PBCORE_ERR_GSD_NO_MODULES:
        refuse(LngText("/Error/ErrGSDNoModules") + kCR, true);
        break;
      default:
        refuse(LngText("/Error/ErrFileNotFound"), true);
        break;
    }
    return false;
  }
  // Installed all the same: the install the user asked for tells the warning
  // (the catalog read at start does not repeat it on every start).
  if (rc == PBCORE_INSTALLED_WITH_WARNING) {
    core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer());
    state_.installWarning = core.TransferText();
  }

  const int32_t type = core.PBCORE_SetCurrentGSD_GetTreeViewPath(name);
  if (type == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  if (type == 1 && rc == PBCORE_INSTALLED_WITH_WARNING)
    state_.filesWithoutMaster.insert(name.toUpper());
  else
    state_.filesWithoutMaster.remove(name.toUpper());
  if (type < 0) {
    MsgBox(LngText("/Error/ErrIdentNumberNotFound"), MsgInformation,
           QStringLiteral("PBCORE_SetCurrentGSD_GetTreeViewPath ") + LngText("/Error/ErrFunction"));
    state_.tree->viewport()->update();
    return true;
  }
  if (root != nullptr) {
    if (type == 0) {
      PlaceSlave(name);
    } else if (type == 1) {
      PlaceMaster(name);
    }
  }
  state_.tree->viewport()->update();
  return true;
}

void CatalogTreeBuilder::PlaceSlave(const QString& name) {
  PbCore& core = PbCore::Instance();
  const CatalogPath path = ParseCatalogPath(core.TransferText());
  if (path.count <= 0) return;
  // Families beyond the table share the caption of the others.
  const int family = path.family;
  const QString caption = state_.CategoryCaptions[static_cast<size_t>(family >= 0 && family <= 256 ? family : 256)];
  // An empty model name still is the device's field: the count leaves out an
  // empty last field only.
  const int n = std::max(path.count, std::min(static_cast<int>(path.fields.size()), 3));
  // Vendor names that differ only by trailing blanks name one vendor.
  QString vendorText = n >= 2 ? path.fields[1] : QString();
  while (vendorText.endsWith(QLatin1Char(' '))) vendorText.chop(1);
  QString modelText = n >= 3 ? path.fields[2] : QString();
  // A name the GSD file leaves empty (a ";" inside its quotes ends the line)
  // shows as the file's name: no folder and no device without a caption.
  if (vendorText.isEmpty()) vendorText = name;
  if (modelText.isEmpty()) modelText = name;

  // Categories, vendors and devices stand in alphabetical order, whichever
  // file came first: the catalog looks the same at every start and after an
  // install.
  const auto addSorted = [this](QTreeWidgetItem* parent, const QString& text) {
    QTreeWidgetItem* node = AddNode(parent, text, 7, 8);
    node->setData(0, kRoleSorted, true);
    return node;
  };
  QTreeWidgetItem* device = nullptr;
  QTreeWidgetItem* category = FindChild(state_.TVRootNode, caption);
  if (category == nullptr) {
    category = addSorted(state_.TVRootNode, caption);
    if (n >= 2) {
      QTreeWidgetItem* vendor = addSorted(category, vendorText);
      if (n >= 3) device = AddNode(vendor, modelText, 7, 8);
    }
  } else if (n >= 2) {
    QTreeWidgetItem* vendor = FindChild(category, vendorText);
    if (vendor == nullptr) {
      vendor = addSorted(category, vendorText);
      if (n >= 3) device = AddNode(vendor, modelText, 7, 8);
    } else if (n >= 3) {
      device = FindChild(vendor, modelText);
      // Every slave file gets a node of its own unless the path holds more
      // fields than vendor and model (an "@" inside a name).
      if (device == nullptr || n == 3) device = AddNode(vendor, modelText, 7, 8);
    }
  }

  if (device != nullptr) {
    SetSlavePicture(static_cast<int16_t>(std::clamp(family, -32768, 32767)), device);
    SetFileTag(device, kTagDevice, name);
    AddPlaceholder(device);
    state_.TVNewDeviceNode = device;
  }
  if (state_.TVNewDeviceNode != nullptr && state_.TVNewDeviceNode->isExpanded()) {
    state_.TVNewDeviceNode->setExpanded(false);
    if (state_.TVNewDeviceNode != nullptr) state_.TVNewDeviceNode->setExpanded(true);
  }
}

void CatalogTreeBuilder::PlaceMaster(const QString& name) {
  PbCore& core = PbCore::Instance();
  const int rootAt = state_.tree->indexOfTopLevelItem(state_.TVRootNode);
  QTreeWidgetItem* group = state_.tree->topLevelItem(rootAt + 1);
  if (group == nullptr) {
    group = new QTreeWidgetItem(QStringList{state_.main->StrTVMaster});
    group->setData(0, kRoleTag, QString());
    group->setData(0, kRoleImage, 9);
    group->setData(0, kRoleSelected, 9);
    state_.tree->insertTopLevelItem(rootAt + 1, group);
    ApplyNodeIcon(*state_.main, group);
  }
  if (core.PBCORE_GetGSDProperty(3, QString()) < 0) return;
  const QString model = core.TransferText();
  const QString vendor = QLatin1Char('@') + Globals().VendorName;
  if (QTreeWidgetItem* node = FindChild(group, model)) {
    // The entry stands for a file of the model that can make a master.
    const QStringList fields = SplitTag(node->data(0, kRoleTag).toString());
    const QString shown = fields.size() >= 2 ? fields[1] : QString();
    if (MakesMaster(name) && !MakesMaster(shown)) SetFileTag(node, kTagMaster, name, vendor);
    return;
  }
  QString file = name;
  if (!MakesMaster(name)) {
    // Another installed file of the model may make one.
    for (const QString& other : OtherInstalledFilesWhere(state_.main->GSDPath, name, 3, model, Qt::CaseSensitive)) {
      if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(other) == 1 && MakesMaster(other)) {
        file = other;
        break;
      }
    }
    // The file placed stays the engine's current one.
    core.PBCORE_SetCurrentGSD_GetTreeViewPath(name);
  }
  group->setData(0, kRoleSorted, true);
  QTreeWidgetItem* node = AddNode(group, model, 9, 9);
  SetFileTag(node, kTagMaster, file, vendor);
}

void CatalogTreeBuilder::PlaceMastersOfModel(const QString& model) {
  PbCore& core = PbCore::Instance();
  for (const QString& other : OtherInstalledFilesWhere(state_.main->GSDPath, QString(), 3, model, Qt::CaseSensitive))
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(other) == 1) PlaceMaster(other);
}

bool CatalogTreeBuilder::MakesMaster(const QString& name) const {
  return !name.isEmpty() && !state_.filesWithoutMaster.contains(name.toUpper());
}

void CatalogTreeBuilder::FillInModulesToDevice(const QString& gsdFileName, QTreeWidgetItem* device) {
  while (device->childCount() > 0) DeleteItem(device->child(0));
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsdFileName) < 0) return;
  int32_t r = core.PBCORE_GetGSDFirstModuleName(0, QString());
  if (r <= 0) return;
  int32_t number = 1;
  while (r > 0) {
    // A module whose name reads as empty cannot be told apart nor placed: it is not offered.
    if (const QString moduleName = core.TransferText(); !moduleName.trimmed().isEmpty()) {
      QTreeWidgetItem* module = AddNode(device, moduleName, 5, 6);
      module->setData(0, kRoleExpanded, 6);
      module->setData(0, kRoleTag,
                      kTagModule + QLatin1Char('@') + gsdFileName + QLatin1Char('@') + QString::number(number));
    }
    r = core.PBCORE_GetGSDNextModuleName(0, QString());
    number = r;
  }
}

void CatalogTreeBuilder::SortCatalogNodes() {
  if (state_.TVRootNode == nullptr || state_.TVRootNode->data(0, kRoleTag).toString().isEmpty()) return;
  SortChildren(state_.TVRootNode);
  for (int c = 0; c < state_.TVRootNode->childCount(); ++c) {
    QTreeWidgetItem* category = state_.TVRootNode->child(c);
    SortChildren(category);
    for (int v = 0; v < category->childCount(); ++v) SortChildren(category->child(v));
  }
  const int rootAt = state_.tree->indexOfTopLevelItem(state_.TVRootNode);
  if (QTreeWidgetItem* masters = state_.tree->topLevelItem(rootAt + 1)) SortChildren(masters);
}

void CatalogTreeBuilder::SetSlavePicture(int16_t family, QTreeWidgetItem* device) {
  const DevicePictures pictures = DevicePicturesForFamily(family);
  if (pictures.image < 0) return;
  device->setData(0, kRoleImage, pictures.image);
  device->setData(0, kRoleSelected, pictures.selected);
  device->setData(0, kRoleExpanded, pictures.expanded);
  if (state_.main != nullptr) ApplyNodeIcon(*state_.main, device);
}
