#include "busview/ModuleListDrag.h"

#include <algorithm>
#include <optional>

#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "NodeGlyphKeys.h"
#include "busview/BusViewForm.h"
#include "busview/ModuleList.h"
#include "busview/MonitorMode.h"
#include "busview/StationEngine.h"
#include "busview/StationMarks.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/ListViewHelpers.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kEffectNone = 0;
constexpr int kEffectCopy = 1;
constexpr int kEffectMove = 2;
// How near the list's upper or lower edge a drag scrolls it (twips).
constexpr float kScrollMargin = 100;

// A drop with Ctrl alone held copies the module.
bool CtrlAlone(int16_t Shift) {
  return Shift == nodeglyph::shiftMask(Qt::ControlModifier);
}

}  // namespace

QString ModuleListDrag::ModuleMoveText(const QTreeWidgetItem* row) {
  if (!ModuleList::HoldsModule(row)) return {};
  return QStringList{QStringLiteral("ModuleMove"),
                     ModuleList::RowTag(row),
                     row->text(1),
                     row->text(2),
                     row->text(3),
                     row->text(4),
                     row->text(0)}
      .join(QLatin1Char('@'));
}

void ModuleListDrag::SlaveModuleListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) {
  if (MonitorModeOn() || view_.ModuleListLocked) {
    *AllowedEffects = kEffectNone;
    return;
  }
  if (!view_.SlaveModuleLVItem) return;
  const QTreeWidgetItem* row = host_.Modules().RowOfSlot(*view_.SlaveModuleLVItem);
  if (row == nullptr || row->text(0).isEmpty()) return;
  const QString text = ModuleMoveText(row);
  Data->clear();
  if (text.isEmpty())
    *AllowedEffects = kEffectNone;  // a free row cannot be dragged
  else
    Data->setText(text);
}

int ModuleListDrag::SlaveModuleListView_OLEDragOver(const QString& text, int offered, int16_t Shift, float X, float Y,
                                                    bool leaving) {
  (void)X;
  if (MonitorModeOn()) return kEffectNone;
  // A module from the catalog is taken by a compact station's list too:
  // the drop adds the file's module where the station holds none, and says
  // why it is refused where it does.
  if (view_.ModuleListLocked && text.section(QLatin1Char('@'), 0, 0) != QLatin1String("Module")) return kEffectNone;
  if (!leaving) {
    QScrollBar* bar = view_.SlaveModuleListView->verticalScrollBar();
    if (Y <= kScrollMargin)
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (Y >= PixelsToTwips(view_.SlaveModuleListView->height()) - kScrollMargin)
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  if (text.isEmpty()) return kEffectNone;
  const QString kind = text.section(QLatin1Char('@'), 0, 0);
  if (!text.contains(QLatin1Char('@'))) return offered;
  if (kind == QLatin1String("Device") || kind == QLatin1String("Master") || kind == QLatin1String("DeviceMove"))
    return kEffectNone;
  if (kind == QLatin1String("Module")) return kEffectCopy;
  if (kind == QLatin1String("ModuleMove")) return Shift == 0 || Shift == 1 ? kEffectMove : kEffectCopy;
  return offered;
}

void ModuleListDrag::SlaveModuleListView_OLEDragDrop(const QString& text, int16_t Shift, float X, float Y) {
  ModuleList& list = host_.Modules();
  const int firstRow = list.FirstVisibleRow();
  if (MonitorModeOn()) return;
  LvHitTestInfo hit;
  HitTest(view_.SlaveModuleListView, X, Y, hit);
  Drop drop;
  drop.row = hit.item + 1;
  drop.target = hit.item < 0 ? nullptr : list.Row(drop.row);
  // The slot the drop put a module in, selected once the list is refilled
  // (whose rows may then stand otherwise: a module that left a slot outside
  // the station's takes that row with it).
  drop.placedSlot = ModuleList::SlotOf(drop.target);
  drop.station = list.SelectedStation();
  drop.slaveShown = drop.station && !drop.station->IsMaster();
  drop.free = drop.target != nullptr && !drop.target->text(0).isEmpty() && !ModuleList::HoldsModule(drop.target);
  if (view_.ModuleListLocked && LockedListRefuses(text, drop)) return;
  if (hit.item < 0 || text.isEmpty()) return;
  const QStringList fields = text.split(QLatin1Char('@'));
  DropOutcome outcome = DropOutcome::Taken;
  if (fields[0] == QLatin1String("ModuleMove"))
    outcome = MoveOrCopyModule(fields, Shift, drop);
  else if (fields[0] == QLatin1String("Module"))
    outcome = DropCatalogModule(fields, drop);
  if (outcome == DropOutcome::Ended) return;
  ShowAfterDrop(outcome == DropOutcome::Refused, drop, firstRow);
}

bool ModuleListDrag::LockedListRefuses(const QString& text, const Drop& drop) const {
  if (!text.startsWith(QLatin1String("Module@"))) return true;
  // A compact station takes no further module; a marked one it holds is
  // replaced in place like a modular station's.
  const bool marked = drop.slaveShown && ModuleList::HoldsModule(drop.target) &&
                      MarkedSlot(drop.station->address, static_cast<int>(LeadingNumber(drop.target->text(0))));
  if (host_.Modules().HeldModules() == 0 || marked) return false;
  MsgBox(LngText("/Error/ErrCompactStationModule"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  return true;
}

ModuleListDrag::DropOutcome ModuleListDrag::MoveOrCopyModule(const QStringList& fields, int16_t Shift,
                                                             const Drop& drop) {
  if (!drop.free || fields.size() < 7 || !drop.slaveShown) return DropOutcome::Taken;
  PbCore& core = PbCore::Instance();
  const int32_t to = static_cast<int32_t>(LeadingNumber(drop.target->text(0))) + 1;
  const int32_t from = static_cast<int32_t>(LeadingNumber(fields[6])) + 1;
  // The list shows the selected slave: its modules are the ones that move.
  core.PBCORE_SetActiveSlave(view_.pbNo, drop.station->address);
  const bool copy = CtrlAlone(Shift);
  const int32_t rc = copy ? core.PBCORE_CopySlaveModule(to, from) : core.PBCORE_MoveSlaveModule(to, from);
  if (EngineFailedFatally(rc)) return DropOutcome::Ended;
  if (rc >= 0) {
    host_.Modules().Rebuild();
    return DropOutcome::Taken;
  }
  if (copy && rc == PBCORE_ERR_USER_PRM_TOO_LONG)
    ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_CopySlaveModule"));
  else
    MsgBox(ErrorDef_WithEngineReason(LngText(copy ? "/Error/ErrCopySlaveModule" : "/Error/ErrMoveSlaveModule")),
           MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  return DropOutcome::Refused;
}

ModuleListDrag::DropOutcome ModuleListDrag::DropCatalogModule(const QStringList& fields, Drop& drop) {
  ModuleList& list = host_.Modules();
  // The catalog names a file as it is installed, the project as it was
  // saved: one file whatever the case of its letters.
  if (fields.size() >= 2 &&
      fields[1].compare(view_.SlaveModuleListView->property("Tag").toString(), Qt::CaseInsensitive) != 0) {
    MsgBox(LngText("/Error/ErrWrongSlaveForModule"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return DropOutcome::Ended;
  }
  const bool held = drop.target != nullptr && ModuleList::HoldsModule(drop.target);
  if (held && drop.slaveShown && fields.size() >= 4) {
    const auto slot = static_cast<int>(LeadingNumber(drop.target->text(0)));
    QString movedNotice;
    int placed = slot;
    const bool replaced = ReplaceMarkedModule(
        drop.station->address, slot, static_cast<int32_t>(LeadingNumber(fields[2])), fields[3], movedNotice, placed);
    drop.placedSlot = placed;
    if (!replaced) return DropOutcome::Refused;
    list.Rebuild();
    // Told once the list shows the module at its new addresses.
    if (!movedNotice.isEmpty()) MsgBox(movedNotice, MsgInformation + MsgOkOnly, LngText("/Error/Information"));
    return DropOutcome::Taken;
  }
  if (!drop.free || !drop.slaveShown) return DropOutcome::Taken;
  PbCore& core = PbCore::Instance();
  core.PBCORE_SetActiveSlave(view_.pbNo, drop.station->address);
  const auto module = static_cast<int32_t>(fields.size() >= 4 ? LeadingNumber(fields[2]) : 0);
  const auto slot = static_cast<int32_t>(LeadingNumber(drop.target->text(0)));
  const int32_t rc = core.PBCORE_AddSlaveModule(slot + 1, module);
  if (EngineFailedFatally(rc)) return DropOutcome::Ended;
  if (rc < 0) {
    ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_AddSlaveModule"));
    return DropOutcome::Refused;
  }
  list.Rebuild();
  return DropOutcome::Taken;
}

void ModuleListDrag::ShowAfterDrop(bool refused, const Drop& drop, int firstRow) {
  ModuleList& list = host_.Modules();
  // A refused drop changed nothing: the project is not marked as edited.
  if (!refused) WriteStatus(StatusEvent::Edited);
  const int placedRow = drop.placedSlot ? list.RowIndex(list.RowOfSlot(*drop.placedSlot)) : 0;
  list.SelectRow(placedRow > 0 ? placedRow : drop.row);
  if (firstRow > 1) list.ScrollRowToTop(firstRow);
  if (drop.slaveShown) {
    if (StationPicture* picture = host_.Picture(view_.ActiveIndex); picture != nullptr && picture->glyph)
      picture->glyph->setBackColor(kSelectedPictureColor);
  }
  view_.SlaveModuleListView->setFocus(Qt::OtherFocusReason);
}

bool ModuleListDrag::MarkedSlot(int32_t address, int slot) const {
  const std::vector<EngineMark> marks = host_.Marks().MarksOf(address);
  return std::any_of(marks.begin(), marks.end(), [slot](const EngineMark& mark) { return mark.moduleNo == slot + 1; });
}

ModuleListDrag::ModulePlace ModuleListDrag::ReadModulePlace(int32_t position) {
  PbCore& core = PbCore::Instance();
  ModulePlace place;
  if (core.PBCORE_AnalyzeModuleCfgData(position, &place.inputs, &place.outputs) < 0) return {};
  if (place.inputs > 0) core.PBCORE_GetSetModuleDPRBase(position, INPUT_DPR_GET, &place.input);
  if (place.outputs > 0) core.PBCORE_GetSetModuleDPRBase(position, OUTPUT_DPR_GET, &place.output);
  return place;
}

QString ModuleListDrag::MovedModuleAddresses(int32_t address, int slot, const QString& name,
                                             const ModulePlace& before) {
  const ModulePlace after = ReadModulePlace(slot + 1);
  const QString module = ReadableBeginning(name);
  QStringList changes;
  if (before.inputs > 0 && after.inputs > 0 && after.input != before.input)
    changes << LngText("/Error/PastedModuleInput")
                   .arg(QString::number(slot), module, ModuleAddressText(after.input, after.inputs),
                        ModuleAddressText(before.input, before.inputs));
  if (before.outputs > 0 && after.outputs > 0 && after.output != before.output)
    changes << LngText("/Error/PastedModuleOutput")
                   .arg(QString::number(slot), module, ModuleAddressText(after.output, after.outputs),
                        ModuleAddressText(before.output, before.outputs));
  if (changes.isEmpty()) return {};
  return LngText("/Error/ReplacedModuleMoved").arg(QString::number(slot), QString::number(address)) + QChar(13) +
         changes.join(QChar(13));
}

bool ModuleListDrag::ReplaceMarkedModule(int32_t address, int slot, int32_t gsdModuleNo, const QString& name,
                                         QString& movedNotice, int& placedSlot) {
  std::vector<EngineMark> marks = host_.Marks().MarksOf(address);
  std::erase_if(marks, [slot](const EngineMark& mark) { return mark.moduleNo != slot + 1; });
  if (marks.empty()) return false;
  PbCore& core = PbCore::Instance();
  const QString title = LngText("/Question/ReplaceModuleTitle");
  if (!MakeSlaveCurrent(view_.pbNo, address)) return false;
  const QString oldName = core.PBCORE_GetSlaveModuleName(slot + 1, EngineBlanks()) > 0 && core.TransferLength() > 0
                              ? core.TransferText()
                              : LngText("/BusView/UnnamedModule");
  // A module outside the station's slots (a file of an earlier version kept
  // one before the first) cannot be replaced where it stands: it is moved
  // into the first free slot, taking its tags along, and replaced there.
  // Should the user decline, or the engine refuse, it goes back.
  ModuleList& list = host_.Modules();
  const std::optional<int> freeSlot = list.InStationSlots(slot) ? std::nullopt : list.FirstFreeSlot();
  const int target = freeSlot.value_or(slot);
  const auto reason = [&] {
    return ErrorDef_WithEngineReason(
        LngText("/Error/ErrReplaceModule")
            .arg(ReadableBeginning(oldName), QString::number(slot), ReadableBeginning(name)));
  };
  const auto moveBack = [&] {
    if (!freeSlot || !MakeSlaveCurrent(view_.pbNo, address)) return;
    const int32_t rc = core.PBCORE_MoveSlaveModule(slot + 1, target + 1);
    if (rc < 0 && !EngineFailedFatally(rc))
      MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrMoveSlaveModule")), MsgExclamation + MsgOkOnly, title);
    list.Rebuild();
  };
  // The reason is read before the module goes back, which would answer for it.
  const auto refused = [&] {
    const QString text = reason();
    moveBack();
    MsgBox(text, MsgExclamation + MsgOkOnly, title);
  };
  if (freeSlot) {
    const int32_t moved = core.PBCORE_MoveSlaveModule(target + 1, slot + 1);
    if (EngineFailedFatally(moved)) return false;
    if (moved < 0) {
      MsgBox(reason(), MsgExclamation + MsgOkOnly, title);
      return false;
    }
    // While the question is open the list shows the module where it now
    // stands, the slot the question offers.
    list.Rebuild();
    if (!MakeSlaveCurrent(view_.pbNo, address)) return false;
  }
  // First a test: the question says what the replacement drops.
  const int32_t test = core.PBCORE_ReplaceSlaveModule(target + 1, gsdModuleNo, 1, EngineBlanks());
  if (EngineFailedFatally(test)) return false;
  if (test < 0) {
    refused();
    return false;
  }
  QStringList drops;
  const QString dropped = core.TransferLength() > 0 ? core.TransferText() : QString();
  for (const QString& line : dropped.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString what = ReadableBeginning(line.mid(blank + 1));
    drops << LngText(line.startsWith(QLatin1String("tag ")) ? "/Question/ReplaceModuleTag"
                                                            : "/Question/ReplaceModuleParameter")
                 .arg(what);
  }
  const QString paragraph = QString(QChar(13)) + QChar(13);
  const QString reasonShown = ReadableBeginning(marks.front().reason);
  QString question =
      freeSlot ? LngText("/Question/ReplaceModuleInFreeSlot")
                     .arg(ReadableBeginning(oldName), QString::number(slot), reasonShown, ReadableBeginning(name),
                          QString::number(target))
               : LngText("/Question/ReplaceModule")
                     .arg(ReadableBeginning(oldName), QString::number(slot), reasonShown, ReadableBeginning(name));
  if (!drops.isEmpty())
    question += paragraph + LngText("/Question/ReplaceModuleDrops") + QChar(13) + drops.join(QChar(13));
  if (MsgBox(question, MsgQuestion + MsgYesNo, title) != MsgAnsYes) {
    moveBack();
    return false;
  }
  if (!MakeSlaveCurrent(view_.pbNo, address)) return false;
  const ModulePlace before = ReadModulePlace(target + 1);
  const int32_t rc = core.PBCORE_ReplaceSlaveModule(target + 1, gsdModuleNo, 0, EngineBlanks());
  if (EngineFailedFatally(rc)) return false;
  if (rc < 0) {
    refused();
    return false;
  }
  // Where the new module's bytes did not fit at the old first address, a
  // PLC program reading them must follow: the user is told where they went.
  movedNotice = MovedModuleAddresses(address, target, name, before);
  placedSlot = target;
  return true;
}
