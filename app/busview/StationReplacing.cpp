#include "busview/StationReplacing.h"

#include <QAction>
#include <QTreeWidget>

#include <array>
#include <utility>

#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MonitorMode.h"
#include "busview/SlaveStationPlacing.h"
#include "busview/StationClipboard.h"
#include "busview/StationEngine.h"
#include "busview/StationRecords.h"
#include "busview/StationSelection.h"
#include "catalog/CatalogRules.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Registry.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

const QString kDeviceKind = QStringLiteral("Device");
const QString kMasterKind = QStringLiteral("Master");

QString Paragraph() {
  return QString(QChar(13)) + QChar(13);
}

// "5 "Valve block"": how the messages name a station.
QString StationWords(int32_t address, const QString& name) {
  return QString::number(address) + QStringLiteral(" \"") + ReadableBeginning(name) + QLatin1Char('"');
}

// The answer of a GET of the current slave's property `id`: its text, or
// nullopt when the engine refused.
std::optional<QString> SlaveText(int32_t id) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, EngineBlanks());
  if (rc < 0) return std::nullopt;
  return rc > 0 && core.TransferLength() >= 0 ? core.TransferText() : QString();
}

}  // namespace

bool StationReplacing::GsdFileMissing(const StationPicture* picture) {
  if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) return false;
  // The engine makes no GSD file current for a station whose file is not
  // installed; asking for the file by name tells which it is.
  const int32_t kind = SetCurrentStationGsd(StationKind::Slave, picture->tag->gsdFile);
  return kind < 0 && !EngineFailedFatally(kind);
}

bool StationReplacing::MasterGsdFileMissing(const StationPicture* picture) {
  if (picture == nullptr || !picture->tag || !picture->tag->IsMaster()) return false;
  // A master system an earlier version saved without its master module's
  // file names none.
  if (picture->tag->gsdFile.isEmpty()) return true;
  const int32_t kind = SetCurrentStationGsd(StationKind::Master, picture->tag->gsdFile);
  return kind < 0 && !EngineFailedFatally(kind);
}

bool StationReplacing::MasterFileMissing() const {
  if (MonitorModeOn() || view_.MasterIndex <= 0 || !host_.PictureInUse(view_.MasterIndex)) return false;
  return MasterGsdFileMissing(host_.Picture(view_.MasterIndex));
}

bool StationReplacing::Replaceable(int16_t index) const {
  if (MonitorModeOn() || !host_.PictureInUse(index)) return false;
  return GsdFileMissing(host_.Picture(index));
}

int16_t StationReplacing::ReplaceableAt(float X, float Y) const {
  for (int i = 1; i <= view_.PicIndex; ++i) {
    const StationPicture* picture = host_.PictureInUse(i) ? host_.Picture(i) : nullptr;
    if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) continue;
    const TwipsBox& box = picture->box;
    if (X < box.Left() || X >= box.Left() + box.Width() || Y < box.Top() || Y >= box.Top() + box.Height()) continue;
    return Replaceable(static_cast<int16_t>(i)) ? static_cast<int16_t>(i) : int16_t(0);
  }
  return 0;
}

bool StationReplacing::TakeDrop(const QString& data, float X, float Y) {
  const QString kind = data.section(QLatin1Char('@'), 0, 0);
  // A view holds one master: a master module dropped anywhere on it is meant
  // for that master, and only one that lacks its file takes it.
  if (kind == kMasterKind) {
    if (!MasterFileMissing()) return false;
    NameMasterFile(data);
    return true;
  }
  if (kind != kDeviceKind) return false;
  const int16_t index = ReplaceableAt(X, Y);
  if (index == 0) return false;
  Replace(index, data);
  return true;
}

namespace {

// The catalog text of the node selected in the device catalog, as a drag of
// it carries, when it is of that kind ("Device", "Master"); empty otherwise.
QString SelectedCatalogText(const QString& kind) {
  const TreLLAN* main = TreLLAN::Instance();
  const QTreeWidget* tree = main != nullptr ? main->GSDTreeView : nullptr;
  const QTreeWidgetItem* node = tree != nullptr ? tree->currentItem() : nullptr;
  if (node == nullptr || !node->isSelected()) return {};
  const CatalogDragData drag = DragDataFor(node->data(0, kRoleTag).toString(), node->text(0));
  return drag.hasText && drag.text.section(QLatin1Char('@'), 0, 0) == kind ? drag.text : QString();
}

}  // namespace

QString StationReplacing::SelectedCatalogDevice() {
  return SelectedCatalogText(kDeviceKind);
}

QString StationReplacing::SelectedCatalogMaster() {
  return SelectedCatalogText(kMasterKind);
}

void StationReplacing::ReplaceBySelectedDevice(int16_t index) {
  if (index > 0 && index == view_.MasterIndex) {
    if (!MasterFileMissing()) return;
    const QString master = SelectedCatalogMaster();
    if (master.isEmpty()) {
      MsgBox(LngText("/Error/ErrNameMasterNoModule"), MsgInformation + MsgOkOnly,
             LngText("/Question/NameMasterFileTitle"));
      return;
    }
    NameMasterFile(master);
    return;
  }
  if (!Replaceable(index)) return;
  const QString device = SelectedCatalogDevice();
  if (device.isEmpty()) {
    MsgBox(LngText("/Error/ErrReplaceNoDevice"), MsgInformation + MsgOkOnly, LngText("/Question/ReplaceStationTitle"));
    return;
  }
  Replace(index, device);
}

bool StationReplacing::Replace(int16_t index, const QString& device) {
  if (!Replaceable(index)) return false;
  const QStringList fields = device.split(QLatin1Char('@'));
  if (fields.size() < 3 || fields.first() != kDeviceKind) return false;
  const QString gsdFile = fields.at(1);
  const QString model = fields.last();
  const StationTag old = *host_.Picture(index)->tag;
  const QString title = LngText("/Question/ReplaceStationTitle");

  // The question says why the station is replaced: its file is missing, or
  // the file of its name describes a master module.
  const QString questionKey = GsdOfOtherKind(StationKind::Slave, old.gsdFile)
                                  ? QStringLiteral("/Question/ReplaceStationOfMasterFile")
                                  : QStringLiteral("/Question/ReplaceStation");
  const QString question =
      LngText(questionKey).arg(StationWords(old.address, old.name), old.gsdFile, ReadableBeginning(model));
  if (MsgBox(question, MsgQuestion + MsgYesNo, title) != MsgAnsYes) return false;

  PbCore& core = PbCore::Instance();
  const int32_t kind = SetCurrentGsd(gsdFile);
  if (EngineFailedFatally(kind)) return false;
  if (kind != 0) {
    MsgBox(LngText("/Error/ErrGetSlaveGSD"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return false;
  }

  // The engine's one clipboard slave holds the old station meanwhile: a cut
  // station elsewhere goes home first, and a copy is taken again after.
  if (!StationClipboard::PutBackPendingCut()) return false;
  std::pair<BusViewForm*, int16_t> copied{nullptr, 0};
  for (BusViewForm* other : StationClipboard::CountedViews()) {
    if (other->Clipboard().Mark() != 0) copied = {other, other->Clipboard().Mark()};
  }

  Kept kept;
  if (!ReadKept(old.address, kept)) return false;
  const QString refusedHead = LngText("/Error/ErrReplaceStation")
                                  .arg(StationWords(old.address, kept.name.isEmpty() ? old.name : kept.name),
                                       ReadableBeginning(model), BusTitle(view_, host_.Window()));
  const int32_t cut = core.PBCORE_CutSlave();
  if (EngineFailedFatally(cut)) return false;
  if (cut < 0) {
    MsgBox(ErrorDef_WithEngineReason(refusedHead), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return false;
  }

  const std::optional<QString> refused = AddInPlace(old.address, gsdFile, model, kept);
  const bool replaced = !refused;
  if (refused && PutBack(index, old.address, old.name)) {
    QString text = refusedHead;
    if (!refused->isEmpty()) text += Paragraph() + ReadableBeginning(*refused);
    MsgBox(text, MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  }
  // A copy of the station that went goes with it (its picture's mark is
  // cleared with the picture); any other copy is taken again.
  const bool copyWent = replaced && copied.first == &host_.Window() && copied.second == index;
  if (copied.first != nullptr && !copyWent) copied.first->Clipboard().Copy(copied.second);
  if (replaced)
    ShowReplacement(index, old.address, gsdFile, kept);
  else
    host_.Selection().Reactivate();
  return replaced;
}

bool StationReplacing::ReadKept(int32_t address, Kept& kept) {
  if (!MakeSlaveCurrent(view_.pbNo, address)) return false;
  std::array<std::pair<int32_t, QString*>, 4> values{{{SLAVE_NAME, &kept.name},
                                                      {SLAVE_COMMENT, &kept.comment},
                                                      {SLAVE_GROUP_IDENT, &kept.groups},
                                                      {SLAVE_ACTIVATE, &kept.active}}};
  for (auto& [id, value] : values) {
    const std::optional<QString> text = SlaveText(id);
    if (EngineFailedFatally(PbCore::Instance().RetVal())) return false;
    if (!text) {
      MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrSetActiveSlave")), MsgExclamation + MsgOkOnly,
             LngText("/Error/ErrorGeneral"));
      return false;
    }
    *value = *text;
  }
  return true;
}

std::optional<QString> StationReplacing::AddInPlace(int32_t address, const QString& gsdFile, const QString& model,
                                                    const Kept& kept) {
  PbCore& core = PbCore::Instance();
  if (SetCurrentGsd(gsdFile) != 0) return QString();
  // A device that lacks the master's baud rate is refused like any other
  // step: the master system stays as it was.
  if (core.PBCORE_AddSlave(view_.pbNo, address, model) < 0) return EngineFailureReason(core);

  // A nameless station is shown by its model name, as one loaded is.
  std::vector<std::pair<int32_t, QString>> sets;
  if (!kept.name.isEmpty()) sets.emplace_back(SLAVE_NAME, kept.name);
  sets.emplace_back(SLAVE_COMMENT, kept.comment);
  sets.emplace_back(SLAVE_GROUP_IDENT, kept.groups);
  sets.emplace_back(SLAVE_ACTIVATE, kept.active);
  for (const auto& [id, value] : sets) {
    if (core.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, value) >= 0) continue;
    const QString reason = EngineFailureReason(core);
    // The device goes again; its address is free for the old station.
    if (core.PBCORE_SetActiveSlave(view_.pbNo, address) >= 0) core.PBCORE_RemSlave();
    return reason;
  }
  return std::nullopt;
}

bool StationReplacing::PutBack(int16_t index, int32_t address, const QString& name) {
  const int32_t rc = PbCore::Instance().PBCORE_PasteSlave(view_.pbNo, address, EngineBlanks());
  if (EngineFailedFatally(rc)) return false;
  if (rc >= 0) return true;
  // The station stays the user's: cut, on the clipboard, as a Cut leaves it,
  // so that a paste where it can stand takes it.
  const QString text = LngText("/Error/ErrCutStationNotBack")
                           .arg(ReadableBeginning(name), QString::number(address), BusTitle(view_, host_.Window()));
  MsgBox(ErrorDef_WithEngineReason(text), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  for (BusViewForm* other : StationClipboard::CountedViews()) other->Clipboard().ClearMark();
  if (StationPicture* picture = host_.Picture(index)) picture->box.SetVisible(false);
  if (BusLine* line = host_.ProfibusLine(index)) line->Visible = false;
  view_.CutNodeGlyph = true;
  view_.CutPutBack = false;
  view_.CutCopySlaveIndex = index;
  if (view_.numberOfSlaves > 0) --view_.numberOfSlaves;
  WriteStationRow(view_, address, QString(), QString(), QString(), QString(), QString());
  view_.PicStrArray[index - 1] = QLatin1Char('0');
  host_.UpdateLines();
  host_.Selection().Refresh();
  host_.UpdateTargetSystemCommands();
  return false;
}

void StationReplacing::ShowReplacement(int16_t index, int32_t address, const QString& gsdFile, const Kept& kept) {
  QString catalogPath;
  if (EngineFailedFatally(SetCurrentGsd(gsdFile, &catalogPath))) return;
  const QString vendor = GsdProperty(kGsdVendorName).value_or(QString());
  const QString pictureFile = SlavePictureFile(catalogPath);
  QString name = kept.name;
  if (name.isEmpty()) name = GsdProperty(kGsdModelName).value_or(QString());

  PaintingHeld held(&host_.Window());
  // The new picture takes the old one's place on the canvas.
  const StationPicture* oldPicture = host_.Picture(index);
  const BusLine* oldLine = host_.ProfibusLine(index);
  const int left = oldPicture->box.Left();
  const int top = oldPicture->box.Top();
  const bool hadLine = oldLine != nullptr;
  const BusLine line = hadLine ? *oldLine : BusLine{};
  if (view_.CutCopySlaveIndex == index) view_.CutCopySlaveIndex = 0;
  host_.Selection().Forget(index);
  host_.UnloadStation(index);

  SlaveStationPlacing(view_, host_)
      .ShowSlave(address, gsdFile, name, vendor, CommentCell(kept.comment), pictureFile, static_cast<float>(line.X1),
                 static_cast<float>(top));
  const int newIndex = view_.PicIndex;
  if (StationPicture* picture = host_.Picture(newIndex)) {
    picture->box.Move(left, top);
    picture->box.SetVisible(true);
  }
  if (BusLine* drop = host_.ProfibusLine(newIndex); drop != nullptr && hadLine) {
    drop->X1 = line.X1;
    drop->X2 = line.X2;
    drop->Y1 = line.Y1;
    drop->Y2 = line.Y2;
  }

  if (TreLLAN* main = TreLLAN::Instance()) main->SetProjectButtonsEnabled(true);
  if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
  host_.UpdateLines();
  host_.ArrangeScrollBars();
  host_.MoveInnerProfibusFrameToSlave(newIndex);
  host_.UpdateTargetSystemCommands();
  view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
  WriteStatus(StatusEvent::Edited);
}

bool StationReplacing::NameMasterFile(const QString& master) {
  if (!MasterFileMissing()) return false;
  const QStringList fields = master.split(QLatin1Char('@'));
  if (fields.size() < 2 || fields.first() != kMasterKind) return false;
  const QString gsdFile = fields.at(1);
  const QString oldFile = host_.Picture(view_.MasterIndex)->tag->gsdFile;
  const QString title = LngText("/Question/NameMasterFileTitle");
  PbCore& core = PbCore::Instance();
  // The engine names the catalog's current file: the dropped one.
  const int32_t kind = SetCurrentGsd(gsdFile);
  if (EngineFailedFatally(kind)) return false;
  if (kind != 1) {
    MsgBox(LngText("/Error/ErrGetMasterGSD"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return false;
  }
  const QString model = ReadableBeginning(GsdProperty(kGsdModelName).value_or(gsdFile));
  const auto refused = [&] {
    const QString head = LngText("/Error/ErrNameMasterFile").arg(model, gsdFile, BusTitle(view_, host_.Window()));
    MsgBox(ErrorDef_WithEngineReason(head), MsgExclamation + MsgOkOnly, title);
  };
  // First a test: the question says what changes, and a file that cannot
  // hold the master system is refused before anything is asked.
  const int32_t test = core.PBCORE_SetMasterGSDFile(view_.pbNo, 1, EngineBlanks());
  if (EngineFailedFatally(test)) return false;
  if (test < 0) {
    refused();
    return false;
  }
  const QString changes = core.TransferLength() > 0 ? core.TransferText() : QString();
  if (MsgBox(NameMasterQuestion(oldFile, model, gsdFile, changes), MsgQuestion + MsgYesNo, title) != MsgAnsYes)
    return false;
  // While the question was open other work may have made another file current.
  if (const int32_t again = SetCurrentGsd(gsdFile); again != 1) {
    if (!EngineFailedFatally(again))
      MsgBox(LngText("/Error/ErrGetMasterGSD"), MsgCritical + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return false;
  }
  const int32_t rc = core.PBCORE_SetMasterGSDFile(view_.pbNo, 0, EngineBlanks());
  if (EngineFailedFatally(rc)) return false;
  if (rc < 0) {
    refused();
    return false;
  }
  ShowMasterFile(gsdFile);
  return true;
}

QString StationReplacing::MasterFileLackingText(const QString& system, const QString& file) {
  if (file.isEmpty()) return LngText("/Question/MasterFileNotNamed").arg(system);
  if (GsdOfOtherKind(StationKind::Master, file))
    return LngText("/Question/MasterFileOfSlave").arg(system, ReadableBeginning(file));
  return LngText("/Question/MasterFileNotInstalled").arg(system, ReadableBeginning(file));
}

QString StationReplacing::NameMasterQuestion(const QString& oldFile, const QString& model, const QString& gsdFile,
                                             const QString& changes) const {
  QString question = MasterFileLackingText(BusTitle(view_, host_.Window()), oldFile);
  question += QLatin1Char(' ') + LngText("/Question/NameMasterFile").arg(model, gsdFile);
  QStringList lines;
  for (const QString& line : changes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    lines << ReadableBeginning(line);
  if (!lines.isEmpty())
    question += Paragraph() + LngText("/Question/NameMasterFileChanges") + QChar(13) + lines.join(QChar(13));
  return question;
}

void StationReplacing::ShowMasterFile(const QString& gsdFile) {
  StationPicture* picture = host_.Picture(view_.MasterIndex);
  if (picture == nullptr || !picture->tag) return;
  picture->tag->gsdFile = gsdFile;
  // The master's row takes the file's vendor, as once a missing file is
  // installed.
  if (auto* form = qobject_cast<BusViewForm*>(&host_.Window())) form->CatalogGsdInstalled(gsdFile);
  if (TreLLAN* main = TreLLAN::Instance()) main->SetProjectButtonsEnabled(true);
  host_.UpdateTargetSystemCommands();
  host_.Selection().Select(view_.MasterIndex);
  host_.Selection().Refresh();
  WriteStatus(StatusEvent::Edited);
}
