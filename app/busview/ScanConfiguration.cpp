#include "busview/ScanConfiguration.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "NodeGlyph.h"
#include "busview/BusViewKeys.h"
#include "busview/ModuleList.h"
#include "busview/ShownStations.h"
#include "busview/StationEngine.h"
#include "busview/StationSelection.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "project/ChangeNotes.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"

namespace {

constexpr int32_t kGsdModularStation = 11;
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
  if (count == 0) return 1;
  // What the view shows before the first step, and the engine's undo point:
  // a step that fails puts both back, so that the project is as it was
  // before the question, never half adopted.
  ShownStations shown(view_, host_);
  Adoption adoption;
  int32_t putBack = 0;
  {
    // The notes of the adoption's changes show once it has adopted every
    // station; a failed one takes them back with its changes. What a step
    // refused is told in the adoption's own message.
    const ChangeNotesHeld notesHeld;
    const MessageBoxesKept refusalsKept;
    const HeldMasterUndoPoint undoPoint(view_.PBNo());
    if (EngineFailedFatally(undoPoint.Taken())) return 0;
    if (undoPoint.Taken() < 0) {
      MsgBoxNeverKept(ErrorDef_WithEngineReason(LngText("/Error/ErrNothingAdopted")), MsgExclamation + MsgOkOnly,
                      LngText("/Error/ErrorGeneral"));
      return 0;
    }
    adoption = AdoptAll(TextArray, count);
    if (adoption.outcome == Outcome::Ended) return 0;
    if (adoption.outcome == Outcome::Refused) {
      MessageBoxesKept::Drop();
      putBack = undoPoint.PutBack();
      if (EngineFailedFatally(putBack)) return 0;
    }
  }
  if (adoption.outcome == Outcome::Refused) return Refused(adoption.told, putBack, shown);
  if (StationPicture* last = host_.Picture(view_.PicIndex); last != nullptr && last->glyph != nullptr)
    last->glyph->setBackColor(kNormalPictureColor);
  host_.HideModuleCatalog();
  return 1;
}

ScanConfiguration::Adoption ScanConfiguration::AdoptAll(const QStringList& records, qsizetype count) {
  // The selected station, its module list and the status word are shown and
  // written once for the whole adoption, each device's catalog node is
  // filled and the picture folder read once: the work of a full bus stays
  // that of its stations.
  const StationSelection::HeldDisplay shownOnce(host_.Selection());
  const HeldStatusWrites writtenOnce;
  const PictureLookupScope picturesReadOnce;
  expanded_.clear();
  Adoption adoption;
  for (qsizetype i = 0; i < count && adoption.outcome == Outcome::Adopted; ++i) {
    const QStringList fields = records[i].split(QLatin1Char('@'));
    const qsizetype keptBefore = MessageBoxesKept::Kept().size();
    adoption.outcome = AdoptStation(fields);
    if (adoption.outcome != Outcome::Refused) continue;
    // The station, and what its steps refused.
    adoption.told << LngText("/Error/ErrAdoptStation").arg(fields.value(3), fields.value(1).trimmed());
    for (qsizetype k = keptBefore; k < MessageBoxesKept::Kept().size(); ++k)
      adoption.told << MessageBoxesKept::Kept()[k].text;
  }
  expanded_.clear();
  return adoption;
}

int32_t ScanConfiguration::Refused(const QStringList& told, int32_t putBack, ShownStations& shown) {
  const QString paragraph(2, QChar(13));
  QString text = told.join(paragraph) + paragraph;
  if (putBack >= 0) {
    // The engine holds the project as before the question; so does the view.
    shown.PutBack();
    text += LngText("/Error/ErrNothingAdopted");
  } else {
    // The view goes on showing what the engine holds: the stations adopted.
    text += ErrorDef_WithEngineReason(LngText("/Error/ErrAdoptedNotTakenBack"));
    host_.HideModuleCatalog();
  }
  MsgBox(text, MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  return 0;
}

ScanConfiguration::Outcome ScanConfiguration::AdoptStation(const QStringList& fields) {
  // A record that names no station address adds nothing and changes nothing.
  if (fields.size() < 5) return Outcome::Adopted;
  const std::optional<int32_t> address = FieldNumber(fields[1]);
  if (!address || *address < 0 || *address > kHighestSlaveAddress) return Outcome::Adopted;

  // The device is looked up before the station it replaces goes.
  TreLLAN* main = TreLLAN::Instance();
  QTreeWidget* tree = main != nullptr ? main->GSDTreeView : nullptr;
  QTreeWidgetItem* device = TreeViewFindNode(tree, fields[3], kDeviceTag + fields[0], nullptr);
  if (device == nullptr) {
    MsgBox(LngText("/Error/ErrAdoptNoDevice").arg(fields[3], fields[0]), MsgExclamation + MsgOkOnly,
           LngText("/Error/ErrorGeneral"));
    return Outcome::Refused;
  }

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
      if (host_.PictureInUse(*replaced)) return RefusedUnlessFatal(PbCore::Instance().RetVal());
    }
  }

  // The add may be refused (slave limit, address, baud rate, memory): then
  // the newest picture is not this station's.
  const int32_t before = view_.PicIndex;
  host_.GetDataFromTV(NodeTag(device) + QLatin1Char('@') + device->text(0), static_cast<int16_t>(*address));
  const StationPicture* added =
      view_.PicIndex != before && host_.PictureInUse(view_.PicIndex) ? host_.Picture(view_.PicIndex) : nullptr;
  if (added == nullptr || !added->tag || added->tag->address != *address)
    return RefusedUnlessFatal(PbCore::Instance().RetVal());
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
  if (!MakeSlaveCurrent(view_.PBNo(), *address)) return RefusedUnlessFatal(core.RetVal());
  const bool modular =
      core.PBCORE_GetGSDProperty(kGsdModularStation, QString(PbCore::kCapacity, QLatin1Char(' '))) == 1 &&
      LeadingNumber(core.TransferText()) == 1.0;
  host_.NodeGlyph_Click(view_.PicIndex);
  return modular ? InsertModules(device, fields.mid(5), *address, gsdFile)
                 : ChooseCompactModule(device, fields.value(5), *address);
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

ScanConfiguration::Outcome ScanConfiguration::ChooseCompactModule(QTreeWidgetItem* device, const QString& name,
                                                                  int32_t address) {
  // A compact device brought the first module of its file with it. Where the
  // scan matched its bytes to another module of the file (the user's choice
  // in the scan table), that module takes the station's one slot instead.
  int32_t number = 0;
  if (name.isEmpty() || ModuleNode(device, name, &number) == nullptr || number == kFirstGsdModule)
    return Outcome::Adopted;
  PbCore& core = PbCore::Instance();
  if (!MakeSlaveCurrent(view_.PBNo(), address)) return RefusedUnlessFatal(core.RetVal());
  const int32_t removed = core.PBCORE_RemSlaveModule(kCompactSlot);
  if (removed < 0) return Refusal(removed, QStringLiteral("PBCORE_RemSlaveModule"));
  const int32_t added = core.PBCORE_AddSlaveModule(kCompactSlot, number);
  if (added < 0) return Refusal(added, QStringLiteral("PBCORE_AddSlaveModule"));
  host_.Selection().Refresh();
  WriteStatus(StatusEvent::Edited);
  return Outcome::Adopted;
}

ScanConfiguration::Outcome ScanConfiguration::InsertModules(QTreeWidgetItem* device, const QStringList& names,
                                                            int32_t address, const QString& gsdFile) {
  PbCore& core = PbCore::Instance();
  // The k-th module goes to the slot of the module list's k-th row, as if it
  // were dropped there: a modular file's list may start at slot 1, and a
  // module put below it would not be shown. The rows are those the list
  // shows for the station as it was added.
  const std::vector<int> rowSlots = host_.Modules().RowSlots(address, gsdFile);
  int32_t row = 0;
  for (const QString& name : names) {
    int32_t number = 0;
    if (ModuleNode(device, name, &number) == nullptr) continue;
    if (static_cast<size_t>(row) >= rowSlots.size()) break;
    const int slot = rowSlots[static_cast<size_t>(row)];
    if (!MakeSlaveCurrent(view_.PBNo(), address)) return RefusedUnlessFatal(core.RetVal());
    view_.SlaveModuleLVItemInd = static_cast<int16_t>(row + 1);
    const int32_t rc = core.PBCORE_AddSlaveModule(slot + 1, number);
    if (rc < 0) return Refusal(rc, QStringLiteral("PBCORE_AddSlaveModule"));
    ++row;
  }
  if (row == 0) return Outcome::Adopted;
  // The adopted station is the selected one: its list shows the new modules.
  host_.Selection().Refresh();
  WriteStatus(StatusEvent::Edited);
  return Outcome::Adopted;
}

ScanConfiguration::Outcome ScanConfiguration::RefusedUnlessFatal(int32_t rc) {
  return EngineFailedFatally(rc) ? Outcome::Ended : Outcome::Refused;
}

ScanConfiguration::Outcome ScanConfiguration::Refusal(int32_t rc, const QString& call) {
  if (EngineFailedFatally(rc)) return Outcome::Ended;
  ErrorDef_RefusalMessage(rc, call);
  return Outcome::Refused;
}
