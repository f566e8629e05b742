#include "busview/ScanConfiguration.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "NodeGlyph.h"
#include "busview/BusViewKeys.h"
#include "busview/ModuleList.h"
#include "busview/StationSelection.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/Registry.h"

namespace {

constexpr int32_t kGsdModularStation = 11;
constexpr uint32_t kNormalPictureColor = 0x80000018;
constexpr int kHighestSlaveAddress = 125;
// A compact station's one module stands at the first position, and the
// engine gives it the first module of its file.
constexpr int32_t kCompactSlot = 1;
constexpr int32_t kFirstGsdModule = 1;
const QString kDeviceTag = QStringLiteral("Device@");

QString NodeTag(const QTreeWidgetItem* node) {
  return node->data(0, kRoleTag).toString();
}

// The number of a record field, or nullopt when it is none.
std::optional<int32_t> FieldNumber(const QString& text) {
  bool ok = false;
  const int32_t value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int32_t>(value) : std::nullopt;
}

}  // namespace

QTreeWidgetItem* ScanConfiguration::TreeViewFindNode(QTreeWidget* tree, const QString& text, const QString& tag,
                                                     const QTreeWidgetItem* parent) {
  if (tree == nullptr) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    QTreeWidgetItem* node = *it;
    if (node->text(0).compare(text, Qt::CaseInsensitive) != 0) continue;
    if (!tag.isEmpty()) {
      if (NodeTag(node).compare(tag, Qt::CaseInsensitive) == 0) return node;
      continue;
    }
    if (parent == nullptr || node->parent() == parent) return node;
  }
  return nullptr;
}

int32_t ScanConfiguration::CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings) {
  const qsizetype count = std::min<qsizetype>(std::max<int16_t>(NumberOfStrings, 0), TextArray.size());
  {
    // The selected station, its module list and the status word are shown
    // and written once for the whole adoption, each device's catalog node is
    // filled and the picture folder read once: the work of a full bus stays
    // that of its stations.
    const StationSelection::HeldDisplay shownOnce(host_.Selection());
    const HeldStatusWrites writtenOnce;
    const PictureLookupScope picturesReadOnce;
    expanded_.clear();
    for (qsizetype i = 0; i < count; ++i) AdoptStation(TextArray[i].split(QLatin1Char('@')));
    expanded_.clear();
  }
  if (StationPicture* last = host_.Picture(view_.PicIndex); last != nullptr && last->glyph != nullptr)
    last->glyph->setBackColor(kNormalPictureColor);
  host_.HideModuleCatalog();
  return 1;
}

void ScanConfiguration::AdoptStation(const QStringList& fields) {
  if (fields.size() < 5) return;
  const std::optional<int32_t> address = FieldNumber(fields[1]);
  if (!address || *address < 0 || *address > kHighestSlaveAddress) return;

  // A configured station of another device stands at the address: it goes
  // first, as with the Delete key.
  if (const std::optional<int32_t> replaced = FieldNumber(fields[4]); replaced && *replaced != 0) {
    if (host_.PictureInUse(*replaced) && *replaced != view_.MasterIndex) {
      host_.NodeGlyph_Click(*replaced);
      // Alt+Delete: the canvas deletes the selected station even while
      // another control has the focus.
      KeyStroke altDelete;
      altDelete.command = BusViewKey::Delete;
      altDelete.key = Qt::Key_Delete;
      altDelete.modifiers = Qt::AltModifier;
      host_.InnerProfibusFrame_KeyUp(altDelete);
    }
  }

  TreLLAN* main = TreLLAN::Instance();
  QTreeWidget* tree = main != nullptr ? main->GSDTreeView : nullptr;
  QTreeWidgetItem* device = TreeViewFindNode(tree, fields[3], kDeviceTag + fields[0], nullptr);
  // A device the catalog does not hold adds nothing.
  if (device == nullptr) return;

  // The add may be refused (slave limit, address, baud rate, memory): then
  // the newest picture is not this station's and nothing more is done.
  const int32_t before = view_.PicIndex;
  host_.GetDataFromTV(NodeTag(device) + QLatin1Char('@') + device->text(0), static_cast<int16_t>(*address));
  const StationPicture* added =
      view_.PicIndex != before && host_.PictureInUse(view_.PicIndex) ? host_.Picture(view_.PicIndex) : nullptr;
  if (added == nullptr || !added->tag || added->tag->address != *address) return;
  const QString gsdFile = added->tag->gsdFile;

  // Expanding the device node rebuilds its module children from the file,
  // once in an adoption.
  if (!expanded_.contains(device)) {
    expanded_.insert(device);
    if (device->isExpanded()) {
      if (TreLLANCatalog* catalog = TreLLANCatalog::Instance()) catalog->GSDTreeView_Expand(device);
    } else {
      device->setExpanded(true);
    }
  }

  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(view_.PBNo(), *address) < 0) return;
  const bool modular =
      core.PBCORE_GetGSDProperty(kGsdModularStation, QString(PbCore::kCapacity, QLatin1Char(' '))) == 1 &&
      LeadingNumber(core.TransferText()) == 1.0;
  host_.NodeGlyph_Click(view_.PicIndex);
  if (modular)
    InsertModules(device, fields.mid(5), *address, gsdFile);
  else
    ChooseCompactModule(device, fields.value(5), *address);
}

QTreeWidgetItem* ScanConfiguration::ModuleNode(QTreeWidgetItem* device, const QString& name, int32_t* gsdModuleNo) {
  // Only a module of this device counts; one the file does not hold is left
  // out rather than replaced by another.
  QTreeWidgetItem* node = TreeViewFindNode(device->treeWidget(), name, QString(), device);
  if (node == nullptr) return nullptr;
  const std::optional<int32_t> number = FieldNumber(NodeTag(node).split(QLatin1Char('@')).value(2));
  if (!number) return nullptr;
  *gsdModuleNo = *number;
  return node;
}

void ScanConfiguration::ChooseCompactModule(QTreeWidgetItem* device, const QString& name, int32_t address) {
  // A compact device brought the first module of its file with it. Where the
  // scan matched its bytes to another module of the file (the user's choice
  // in the scan table), that module takes the station's one slot instead.
  int32_t number = 0;
  if (name.isEmpty() || ModuleNode(device, name, &number) == nullptr || number == kFirstGsdModule) return;
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(view_.PBNo(), address) < 0) return;
  const int32_t removed = core.PBCORE_RemSlaveModule(kCompactSlot);
  if (removed == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (removed < 0) {
    ErrorDef_ErrorMessage(removed, QStringLiteral("PBCORE_RemSlaveModule"));
    return;
  }
  const int32_t added = core.PBCORE_AddSlaveModule(kCompactSlot, number);
  if (added == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (added < 0) {
    ErrorDef_ErrorMessage(added, QStringLiteral("PBCORE_AddSlaveModule"));
    // The station keeps the module it came with.
    core.PBCORE_AddSlaveModule(kCompactSlot, kFirstGsdModule);
  }
  host_.Selection().Refresh();
  WriteStatus(StatusEvent::Edited);
}

void ScanConfiguration::InsertModules(QTreeWidgetItem* device, const QStringList& names, int32_t address,
                                      const QString& gsdFile) {
  PbCore& core = PbCore::Instance();
  // The k-th module goes to the slot of the module list's k-th row, as if it
  // were dropped there: a modular file's list may start at slot 1, and a
  // module put below it would not be shown. The rows are those the list
  // shows for the station as it was added.
  const std::vector<int> rowSlots = host_.Modules().RowSlots(address, gsdFile);
  int32_t row = 0;
  bool changed = false;
  for (const QString& name : names) {
    int32_t number = 0;
    if (ModuleNode(device, name, &number) == nullptr) continue;
    if (static_cast<size_t>(row) >= rowSlots.size()) break;
    const int slot = rowSlots[static_cast<size_t>(row)];
    if (core.PBCORE_SetActiveSlave(view_.PBNo(), address) < 0) return;
    view_.SlaveModuleLVItemInd = static_cast<int16_t>(row + 1);
    const int32_t rc = core.PBCORE_AddSlaveModule(slot + 1, number);
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (rc < 0) {
      ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_AddSlaveModule"));
      continue;
    }
    ++row;
    changed = true;
  }
  if (!changed) return;
  // The adopted station is the selected one: its list shows the new modules.
  host_.Selection().Refresh();
  WriteStatus(StatusEvent::Edited);
}
