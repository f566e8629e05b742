#include "busview/StationClipboard.h"

#include <QAction>
#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>

#include "NodeGlyph.h"
#include "busview/BusAddresses.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MonitorMode.h"
#include "busview/StationEngine.h"
#include "busview/StationRecords.h"
#include "busview/StationReplacing.h"
#include "busview/StationSelection.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Registry.h"
#include "services/StationGsd.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

// The address a paste asks for when no slave is selected.
constexpr int32_t kDefaultPasteAddress = 3;
// Where a copy goes when no place on the canvas has been chosen yet.
constexpr double kFirstPastePos = 1000;
// A pasted slave's drop line ends this far inside its picture.
constexpr int kLineIntoPicture = 30;
// How far the bus line reaches beyond its outermost drop line.
constexpr int kBusEndReach = 300;
constexpr int kBusExtension = 1000;
constexpr int kBusStartReach = 1300;
// The colour of a line being built: the window background.
constexpr uint32_t kLineBuilding = 0x80000005;

QString ErrorTitle() {
  return LngText("/Error/ErrorGeneral");
}

void TakeBackSlave(int16_t& count) {
  if (count > 0) --count;
}

QString Paragraph() {
  return QString(QChar(13)) + QChar(13);
}

}  // namespace

QList<BusViewForm*> StationClipboard::CountedViews() {
  QList<BusViewForm*> views = WindowRegistry::Instance().OfType<BusViewForm>();
  std::reverse(views.begin(), views.end());
  views.removeIf([](const BusViewForm* view) { return !view->IsSetUp(); });
  return views;
}

bool StationClipboard::MakeCurrent(int16_t index) {
  const StationPicture* picture = host_.Picture(index);
  int32_t rc = -1;
  if (picture != nullptr && picture->tag) {
    rc = PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, picture->tag->address);
    if (EngineFailedFatally(rc)) return false;
  }
  if (rc < 0) {
    // The engine copies or cuts its current slave, which is not this one now.
    MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgInformation + MsgOkOnly, ErrorTitle());
    return false;
  }
  return true;
}

void StationClipboard::Copy(int16_t index) {
  // The clipboard is about to hold another station: a cut one goes home.
  if (!PutBackPendingCut()) return;
  for (BusViewForm* view : CountedViews()) view->Clipboard().ClearMark();
  view_.CutNodeGlyph = false;
  view_.CutPutBack = false;
  view_.CutCopySlaveIndex = index;
  if (index == view_.MasterIndex) {
    // The master is never copied.
    view_.CutCopySlaveIndex = 0;
    return;
  }
  if (!host_.PictureInUse(index)) return;

  // A copy that did not reach the clipboard leaves no mark behind: a paste
  // would otherwise bring back whatever the clipboard held before.
  if (!MakeCurrent(index)) {
    view_.CutCopySlaveIndex = 0;
    return;
  }
  const int32_t rc = PbCore::Instance().PBCORE_CopySlave();
  if (EngineFailedFatally(rc)) return;
  if (rc < 0) {
    MsgBox(LngText("/Error/ErrCopySlave"), MsgExclamation + MsgOkOnly, ErrorTitle());
    view_.CutCopySlaveIndex = 0;
  }
  if (view_.PastePosX == 0) {
    view_.PastePosX = kFirstPastePos;
    view_.PastePosY = static_cast<float>(kFirstPastePos);
  }
}

void StationClipboard::Cut(int16_t index) {
  // Cutting changes the project: never while a bus view is in monitor mode.
  if (MonitorModeOn()) return;
  // The clipboard is about to hold another station: a cut one goes home.
  if (!PutBackPendingCut()) return;
  if (index == view_.MasterIndex) {
    // The master is never cut; like a copy of it, it clears every mark.
    for (BusViewForm* view : CountedViews()) view->Clipboard().ClearMark();
    view_.CutCopySlaveIndex = 0;
    view_.CutNodeGlyph = true;
    return;
  }
  // A picture that is no station (any more) has nothing to cut; a mark on it
  // would paste whatever the clipboard held before.
  if (!host_.PictureInUse(index)) return;
  StationPicture* picture = host_.Picture(index);
  BusLine* line = host_.ProfibusLine(index);
  if (picture == nullptr || !picture->tag) return;

  picture->box.SetVisible(false);
  if (line != nullptr) line->Visible = false;
  host_.UpdateLines();
  // Until the engine has taken the slave nothing else changes: a cut that
  // fails gives the picture back and leaves every mark as it was.
  const auto giveBack = [&] {
    picture->box.SetVisible(true);
    if (line != nullptr) line->Visible = true;
    host_.UpdateLines();
  };
  if (!MakeCurrent(index)) {
    giveBack();
    return;
  }
  // Where the station stands, so that its paste can say what moved.
  std::optional<Place> place = ReadPlace(view_.pbNo, picture->tag->address);
  const int32_t rc = PbCore::Instance().PBCORE_CutSlave();
  if (EngineFailedFatally(rc)) return;
  if (rc < 0) {
    MsgBox(LngText("/Error/ErrCutSlave"), MsgExclamation + MsgOkOnly, ErrorTitle());
    giveBack();
    return;
  }

  for (BusViewForm* view : CountedViews()) {
    if (view != &host_.Window()) view->Clipboard().ClearMark();
  }
  view_.CutNodeGlyph = true;
  view_.CutPutBack = false;
  view_.CutCopySlaveIndex = index;
  cutPlace_ = std::move(place);
  TakeBackSlave(view_.numberOfSlaves);
  // The picture stays loaded, hidden, until the paste: its record names the
  // device that is pasted.
  WriteStationRow(view_, picture->tag->address, QString(), QString(), QString(), QString(), QString());
  view_.PicStrArray[index - 1] = QLatin1Char('0');
  // The station is in the project no more: nothing below the graphic and no
  // GSD command shows it. The selection stays on its hidden picture, where a
  // paste into this view puts it back.
  host_.Selection().Refresh();
  view_.MasterListView->viewport()->update();
  host_.UpdateTargetSystemCommands();
}

void StationClipboard::Paste() {
  // Pasting changes the project: never while a bus view is in monitor mode.
  if (MonitorModeOn()) return;
  PasteKeepingCut([this] { return PasteMarked(); });
  view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
}

bool StationClipboard::PasteKeepingCut(const std::function<bool()>& paste) {
  StationClipboard* source = nullptr;
  for (BusViewForm* view : CountedViews()) {
    if (view->Clipboard().Mark() != 0) {
      source = &view->Clipboard();
      break;
    }
  }
  // The station a refused paste put back is cut again: this paste moves it.
  if (source != nullptr && source->view_.CutPutBack && !source->CutAgain()) return false;
  if (source == nullptr || !source->view_.CutNodeGlyph) return paste();
  // What refuses the paste of a cut station is told in one message with
  // where the station stands afterwards.
  QStringList told;
  bool pasted = false;
  {
    const MessageBoxesKept refusals;
    const qsizetype before = MessageBoxesKept::Kept().size();
    pasted = paste();
    if (!pasted)
      for (const MessageBoxRequest& box : MessageBoxesKept::TakeFrom(before)) told << box.text;
  }
  if (!pasted) source->PutBackRefused(told);
  return pasted;
}

bool StationClipboard::PasteMarked() {
  // Where no view holds a cut or copied station there is nothing to paste
  // and nothing to say, whatever the route (a key, a full master system):
  // the popup offers no Paste then.
  StationClipboard* source = nullptr;
  for (BusViewForm* view : CountedViews()) {
    if (view->Clipboard().Mark() != 0) {
      source = &view->Clipboard();
      break;
    }
  }
  if (source == nullptr) return false;

  view_.numberOfSlaves += 1;
  if (view_.numberOfSlaves > view_.MaxSlaves) {
    MsgBox(LngText("/Error/ErrMaxSlave"), MsgCritical + MsgOkOnly, ErrorTitle());
    view_.numberOfSlaves -= 1;
    return false;
  }

  PaintingHeld held(&host_.Window());
  WaitCursor wait;

  const std::optional<Marked> marked = source->MarkedStation();
  const bool pasted = [&] {
    if (!marked) {
      // The copied station has been deleted since.
      MsgBox(LngText("/Error/ErrPasteSlave"), MsgExclamation + MsgOkOnly, ErrorTitle());
      return false;
    }
    int32_t requested = kDefaultPasteAddress;
    if (const StationPicture* selected = host_.Picture(host_.Selection().Selected());
        selected != nullptr && selected->tag && selected->tag->address != view_.MasterBusAddr)
      requested = selected->tag->address;

    if (view_.PastePosX == 0 && view_.PastePosY == 0) {
      MsgBox(LngText("/Error/ErrSlaveArrea"), MsgCritical + MsgOkOnly, ErrorTitle());
      return false;
    }
    view_.OldIndex = 0;
    if (PasteAt(requested, false) == 1) return false;

    host_.Selection().Select(static_cast<int16_t>(view_.PicIndex));

    if (marked->cut) source->RemoveCutSource();

    if (view_.MenuOptionArrangeIconEverOn->isChecked()) host_.ArrangeIcons(2);
    view_.OldIndex = 0;
    if (BusLine* line = host_.ProfibusLine(view_.PicIndex)) line->BorderColor = 0;
    if (BusLine* bus = host_.ProfibusLine(view_.MasterIndex)) bus->BorderColor = 0;
    host_.UpdateLines();
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
    host_.MoveInnerProfibusFrameToSlave(view_.PicIndex);
    host_.UpdateTargetSystemCommands();
    WriteStatus(StatusEvent::Edited);
    return true;
  }();
  if (!pasted) TakeBackSlave(view_.numberOfSlaves);

  SearchForAnyMaster();
  // A refused paste keeps the station the user had selected: the last
  // picture is the new station only when the paste took place.
  if (pasted && host_.PictureInUse(view_.PicIndex)) {
    if (NodeGlyph* glyph = host_.NodeGlyphAt(view_.PicIndex)) glyph->setFocus(Qt::OtherFocusReason);
    host_.NodeGlyph_GotFocus(static_cast<int16_t>(view_.PicIndex));
  }
  return pasted;
}

void StationClipboard::ForgetPastedCutSource() {
  for (BusViewForm* view : CountedViews()) {
    StationClipboard& clipboard = view->Clipboard();
    if (clipboard.Mark() == 0) continue;
    if (const std::optional<Marked> marked = clipboard.MarkedStation(); marked && marked->cut) {
      clipboard.RemoveCutSource();
      return;
    }
  }
}

int16_t StationClipboard::Mark() const {
  return view_.CutCopySlaveIndex;
}

void StationClipboard::ClearMark() {
  view_.CutCopySlaveIndex = 0;
  view_.CutPutBack = false;
}

QString StationClipboard::MarkedName() const {
  const StationPicture* picture = view_.CutCopySlaveIndex > 0 ? host_.Picture(view_.CutCopySlaveIndex) : nullptr;
  return picture != nullptr && picture->tag ? picture->tag->name : QString();
}

std::optional<StationClipboard::Marked> StationClipboard::MarkedStation() const {
  const int16_t index = view_.CutCopySlaveIndex;
  if (index < 1) return std::nullopt;
  if (!view_.CutNodeGlyph && (index > view_.PicStrArray.size() || view_.PicStrArray.at(index - 1) != QLatin1Char('1')))
    return std::nullopt;
  return Marked{index, view_.CutNodeGlyph};
}

void StationClipboard::RemoveCutSource() {
  const int16_t sourceIndex = view_.CutCopySlaveIndex;
  std::optional<int32_t> oldAddress;
  if (const StationPicture* picture = host_.Picture(sourceIndex); picture != nullptr && picture->tag)
    oldAddress = picture->tag->address;
  host_.Selection().Forget(sourceIndex);
  host_.UnloadStation(sourceIndex);
  view_.CutCopySlaveIndex = 0;
  if (oldAddress) {
    // Pasted back into its own view, the station may just have filled the
    // row of its old address again: that row is kept.
    const QTreeWidgetItem* row = view_.MasterListView->topLevelItem(*oldAddress);
    const QString record = row != nullptr ? row->data(0, Qt::UserRole).toString() : QString();
    const int owner = record.trimmed().toInt();
    if (owner == 0 || owner == sourceIndex || !host_.PictureInUse(owner))
      WriteStationRow(view_, *oldAddress, QString(), QString(), QString(), QString(), QString());
  }
  view_.CutNodeGlyph = false;
  view_.CutPutBack = false;
}

int16_t StationClipboard::CopySlaveToBusView(int16_t Address) {
  return PasteAt(Address, true);
}

int16_t StationClipboard::PasteAt(int32_t requested, bool chosen) {
  // The address is settled before anything is asked: a question names the
  // station where it will stand.
  const std::optional<int32_t> free = PasteAddress(requested, chosen);
  if (!free) return 1;
  const int32_t address = PasteIntoEngine(*free);
  if (address < 0) return 1;
  BuildPastedStation(address);
  // A cut station moved: what a PLC program reads at its old addresses is
  // said where it changed.
  for (BusViewForm* view : CountedViews()) {
    const StationClipboard& source = view->Clipboard();
    if (source.Mark() == 0) continue;
    if (source.view_.CutNodeGlyph && source.cutPlace_)
      if (const StationPicture* picture = host_.Picture(view_.PicIndex); picture != nullptr && picture->tag)
        TellMovedAddresses(*source.cutPlace_, address, picture->tag->name);
    break;
  }
  return 0;
}

std::optional<StationClipboard::Place> StationClipboard::ReadPlace(int32_t pbNo, int32_t address) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(pbNo, address) < 0) return std::nullopt;
  const int32_t count = core.PBCORE_GetSlaveModuleCnt();
  if (count < 0) return std::nullopt;
  Place place;
  place.address = address;
  for (int32_t position = 1; position <= count; ++position) {
    Place::Module module;
    module.slot = position - 1;
    if (core.PBCORE_AnalyzeModuleCfgData(position, &module.inputs, &module.outputs) < 0) return std::nullopt;
    if (module.inputs == 0 && module.outputs == 0) continue;
    if (core.PBCORE_GetSlaveModuleName(position, EngineBlanks()) > 0) module.name = core.TransferText();
    if (module.inputs > 0 && core.PBCORE_GetSetModuleDPRBase(position, INPUT_DPR_GET, &module.input) < 0)
      return std::nullopt;
    if (module.outputs > 0 && core.PBCORE_GetSetModuleDPRBase(position, OUTPUT_DPR_GET, &module.output) < 0)
      return std::nullopt;
    place.modules.append(module);
  }
  return place;
}

void StationClipboard::TellMovedAddresses(const Place& before, int32_t address, const QString& station) {
  const std::optional<Place> after = ReadPlace(view_.pbNo, address);
  if (!after) return;
  QStringList changes;
  if (after->address != before.address)
    changes
        << LngText("/Error/PastedStationAddress").arg(QString::number(after->address), QString::number(before.address));
  for (const Place::Module& was : before.modules) {
    const auto now = std::find_if(after->modules.begin(), after->modules.end(),
                                  [&was](const Place::Module& m) { return m.slot == was.slot; });
    if (now == after->modules.end()) continue;
    const QString name = ReadableBeginning(was.name);
    if (was.inputs > 0 && now->input != was.input)
      changes << LngText("/Error/PastedModuleInput")
                     .arg(QString::number(was.slot), name, ModuleAddressText(now->input, now->inputs),
                          ModuleAddressText(was.input, was.inputs));
    if (was.outputs > 0 && now->output != was.output)
      changes << LngText("/Error/PastedModuleOutput")
                     .arg(QString::number(was.slot), name, ModuleAddressText(now->output, now->outputs),
                          ModuleAddressText(was.output, was.outputs));
  }
  if (changes.isEmpty()) return;
  const QString head = LngText("/Error/PastedStationMoved")
                           .arg(ReadableBeginning(station), QString::number(address), BusTitle(view_, host_.Window()));
  MsgBox(head + QChar(13) + changes.join(QChar(13)), MsgInformation + MsgOkOnly, LngText("/Error/Information"));
}

std::optional<int32_t> StationClipboard::PasteAddress(int32_t requested, bool chosen) {
  const std::optional<QList<int32_t>> listed = MasterSystemAddresses(
      view_.pbNo, [] { MsgBox(LngText("/Error/ErrPasteSlave"), MsgInformation + MsgOkOnly, ErrorTitle()); });
  if (!listed) return std::nullopt;
  // An address the user picked that another master system of the bus holds
  // is not swapped for another one behind the user's back.
  if (chosen && !listed->contains(requested) && !AddressFreeOfOtherMasterSystems(view_.pbNo, requested))
    return std::nullopt;
  const std::optional<int32_t> free = FreeBusAddress(view_, *listed, requested);
  if (!free) return std::nullopt;
  if (*free == kNoFreeAddress) {
    ErrorDef_ErrorMessage(PBCORE_ERR_ADDRESS_USED, QStringLiteral("PBCORE_PasteSlave"));
    return std::nullopt;
  }
  return free;
}

int32_t StationClipboard::PasteIntoEngine(int32_t address) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_PasteSlave(view_.pbNo, address, EngineBlanks());
  if (EngineFailedFatally(rc)) return -1;
  if (rc >= 0) return address;
  switch (rc) {
    case -13:
      MsgBox(LngText("/Error/ErrMasterNotExist"), MsgCritical + MsgOkOnly, ErrorTitle());
      return -1;
    case -19:
      return PasteAfterChangingBaudRate(address, core.TransferText());
    default:
      PasteRefused(rc, address);
      return -1;
  }
}

void StationClipboard::PasteRefused(int32_t rc, int32_t address) {
  // An address taken meanwhile is the address's refusal; the exchanges with
  // the module and the fatal path compose their own texts.
  if (rc == -4 || rc == -8 || rc == -12 || rc == -25) {
    ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_PasteSlave"));
    return;
  }
  MsgBox(PasteRefusalText(rc, address), MsgExclamation + MsgOkOnly, ErrorTitle());
}

QString StationClipboard::PasteRefusalText(int32_t rc, int32_t address) {
  // Where a cut station stands after the refusal is said with its putting
  // back (PasteKeepingCut).
  QString name;
  for (BusViewForm* view : CountedViews()) {
    StationClipboard& source = view->Clipboard();
    if (source.Mark() == 0) continue;
    name = source.MarkedName();
    break;
  }
  // The engine's reason names the rule the station breaks, or what it lacks.
  const QString system = BusTitle(view_, host_.Window());
  const QString head = LngText("/Error/ErrPasteStation").arg(ReadableBeginning(name), QString::number(address), system);
  const QString why = MasterFileMissingText(rc);
  return why.isEmpty() ? ErrorDef_WithEngineReason(head) + Paragraph() + LngText("/Error/ErrPasteStationMend")
                       : head + Paragraph() + why;
}

QString StationClipboard::MasterFileMissingText(int32_t rc) const {
  // A master without its master module's file has no memory areas: every
  // station with input or output bytes finds "no free place" there, which
  // the station cannot mend. The master can.
  if (rc != PBCORE_ERR_DPR_NO_SPACE || view_.MasterIndex <= 0 || !host_.PictureInUse(view_.MasterIndex)) return {};
  const StationPicture* master = host_.Picture(view_.MasterIndex);
  if (!StationReplacing::MasterGsdFileMissing(master)) return {};
  const QString system = BusTitle(view_, host_.Window());
  const QString file = master->tag->gsdFile;
  const QString missing = StationReplacing::MasterFileLackingText(system, file);
  return missing + QLatin1Char(' ') +
         LngText("/Error/ErrPasteNoMasterFile").arg(LngText("/ReplaceByCatalogDevice").remove(QLatin1Char('@')));
}

bool StationClipboard::PutBackPendingCut() {
  for (BusViewForm* view : CountedViews()) {
    StationClipboard& clipboard = view->Clipboard();
    if (clipboard.Mark() != 0 && clipboard.view_.CutNodeGlyph) return clipboard.PutBack();
  }
  return true;
}

bool StationClipboard::PutBack(bool staysOnClipboard) {
  const int16_t index = view_.CutCopySlaveIndex;
  StationPicture* picture = host_.Picture(index);
  if (!view_.CutNodeGlyph || picture == nullptr || !picture->tag) return true;
  const int32_t address = picture->tag->address;
  const int32_t rc = PbCore::Instance().PBCORE_PasteSlave(view_.pbNo, address, EngineBlanks());
  if (EngineFailedFatally(rc)) return false;
  if (rc < 0) {
    // The station stays on the clipboard, its hidden picture and the mark
    // with it: a paste elsewhere can still take it.
    const QString text =
        LngText("/Error/ErrCutStationNotBack")
            .arg(ReadableBeginning(picture->tag->name), QString::number(address), BusTitle(view_, host_.Window()));
    MsgBox(ErrorDef_WithEngineReason(text), MsgExclamation + MsgOkOnly, ErrorTitle());
    return false;
  }
  const std::optional<SlaveTexts> texts = CurrentSlaveTexts();
  if (!texts) return false;

  // The cut undone: the picture, its line and its row as before the cut.
  picture->box.SetVisible(true);
  if (BusLine* line = host_.ProfibusLine(index)) line->Visible = true;
  view_.PicStrArray[index - 1] = QLatin1Char('1');
  view_.numberOfSlaves += 1;
  const QString name = texts->name.isEmpty() ? picture->tag->name : texts->name;
  WriteStationRow(view_, address, QString::number(index), view_.strSlave, name, texts->vendor, texts->comment);
  view_.CutCopySlaveIndex = staysOnClipboard ? index : int16_t(0);
  view_.CutNodeGlyph = false;
  view_.CutPutBack = staysOnClipboard;
  view_.MasterLVCutCopyItem = nullptr;
  if (cutPlace_) TellMovedAddresses(*std::exchange(cutPlace_, std::nullopt), address, name);
  host_.UpdateLines();
  host_.Selection().Refresh();
  view_.MasterListView->viewport()->update();
  host_.UpdateTargetSystemCommands();
  SearchForAnyMaster();
  return true;
}

void StationClipboard::PutBackRefused(const QStringList& told) {
  const StationPicture* picture = host_.Picture(view_.CutCopySlaveIndex);
  if (picture == nullptr || !picture->tag) return;
  const QString name = picture->tag->name;
  const int32_t address = picture->tag->address;
  // Why: what the paste's steps said; the user's No to a question says nothing.
  QStringList texts = told;
  if (texts.isEmpty()) texts << LngText("/Error/ErrPasteStationNotPasted").arg(ReadableBeginning(name));
  bool back = false;
  QStringList after;
  {
    // The addresses that moved, or why it could not go back, come last.
    const MessageBoxesKept putBackTold;
    const qsizetype before = MessageBoxesKept::Kept().size();
    back = PutBack(true);
    for (const MessageBoxRequest& box : MessageBoxesKept::TakeFrom(before)) after << box.text;
  }
  if (back)
    texts << LngText("/Error/ErrPasteStationBack").arg(QString::number(address), BusTitle(view_, host_.Window())) +
                 QChar(13) + LngText("/Error/ErrPasteStationKept");
  texts << after;
  MsgBox(texts.join(Paragraph()), MsgExclamation + MsgOkOnly, ErrorTitle());
}

bool StationClipboard::CutAgain() {
  const int16_t index = view_.CutCopySlaveIndex;
  // A cut refused says why and leaves the station where it stands, marked.
  Cut(index);
  return view_.CutNodeGlyph && view_.CutCopySlaveIndex == index;
}

int32_t StationClipboard::PasteAfterChangingBaudRate(int32_t address, const QString& proposedRate) {
  // The question names the station as the paste would place it.
  QString name;
  for (BusViewForm* view : CountedViews()) {
    if (view->Clipboard().Mark() != 0) {
      name = view->Clipboard().MarkedName();
      break;
    }
  }
  BaudRateForStation rate(static_cast<int16_t>(view_.pbNo));
  if (!rate.Agreed(name + QStringLiteral(" (") + QString::number(address) + QLatin1Char(')'), proposedRate)) return -1;
  const int32_t rc = PbCore::Instance().PBCORE_PasteSlave(view_.pbNo, address, EngineBlanks());
  if (EngineFailedFatally(rc)) return -1;
  if (rc >= 0) return address;
  // The station the rate was changed for is not in: the rate goes back with
  // the reason read before, which the undo would answer for.
  rate.TakeBack(PasteRefusalText(rc, address));
  return -1;
}

void StationClipboard::LayPastedDropLine(int index, int32_t address, const StationPicture& picture) {
  BusLine* bus = host_.ProfibusLine(view_.MasterIndex);
  if (bus != nullptr) bus->BorderColor = kLineBuilding;
  BusLine* line = host_.ProfibusLine(index);
  line->BorderColor = kLineBuilding;
  line->Visible = true;
  line->X1 = picture.box.Left() + picture.box.Width() / 2.0;
  line->Y1 = view_.LineY1;
  line->X2 = line->X1;
  line->Y2 = picture.box.Top() + kLineIntoPicture;
  line->Tag = LineTag{LineTag::Kind::Slave, address, index};

  if (view_.MenuOptionArrangeIconEverOn->isChecked() && bus != nullptr) {
    if (line->X2 > view_.LineX2) {
      view_.LineX2 = line->X2 + kBusEndReach;
      bus->X2 = view_.LineX2;
    }
    if (line->X1 + kBusEndReach > view_.LineX2) {
      bus->X2 = view_.LineX2 + kBusExtension;
      view_.LineX2 = bus->X2;
    }
    if (line->X1 < view_.LineX1) {
      view_.LineX1 = line->X1 - kBusStartReach;
      bus->X1 = view_.LineX1;
    }
    view_.MasterListView->hide();
  }
  // The lines are drawn as soon as they are complete, whoever pasted.
  line->BorderColor = 0;
  if (bus != nullptr) bus->BorderColor = 0;
}

std::optional<StationClipboard::SlaveTexts> StationClipboard::CurrentSlaveTexts() {
  PbCore& core = PbCore::Instance();

  // The engine's current slave is the new one: its texts are read from it,
  // every text that cannot be read stays empty.
  const auto slaveText = [&core](int32_t id, bool needsOne) {
    const int32_t rc = core.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, EngineBlanks());
    const bool ok = needsOne ? rc == 1 : rc >= 0;
    return ok && core.TransferLength() >= 0 ? core.TransferText() : QString();
  };
  const QString gsdFile = slaveText(SLAVE_GSDFILENAME, false);
  if (EngineFailedFatally(core.RetVal())) return std::nullopt;
  QString catalogPath;
  const int32_t kind = SetCurrentStationGsd(StationKind::Slave, gsdFile, &catalogPath);
  if (EngineFailedFatally(kind)) return std::nullopt;
  if (kind != 0) catalogPath.clear();
  const QString pictureFile = SlavePictureFile(catalogPath);
  if (EngineFailedFatally(core.RetVal())) return std::nullopt;
  const QString vendor = GsdProperty(kGsdVendorName).value_or(QString());
  if (EngineFailedFatally(core.RetVal())) return std::nullopt;
  QString name = slaveText(SLAVE_NAME, false);
  if (EngineFailedFatally(core.RetVal())) return std::nullopt;
  if (name.isEmpty()) name = GsdProperty(kGsdModelName).value_or(QString());
  if (EngineFailedFatally(core.RetVal())) return std::nullopt;
  const QString comment = CommentCell(slaveText(SLAVE_COMMENT, true));
  if (EngineFailedFatally(core.RetVal())) return std::nullopt;

  return SlaveTexts{gsdFile, pictureFile, name, vendor, comment};
}

void StationClipboard::BuildPastedStation(int32_t address) {
  SearchForAnyMaster();
  const std::optional<SlaveTexts> texts = CurrentSlaveTexts();
  if (!texts) return;
  const QString& gsdFile = texts->gsdFile;
  const QString& pictureFile = texts->pictureFile;
  const QString& name = texts->name;
  const QString& vendor = texts->vendor;
  const QString& comment = texts->comment;

  // A pasted station always takes a new picture index at the end.
  view_.PicIndex += 1;
  view_.PicStrArray += QLatin1Char('1');
  const int index = view_.PicIndex;
  WriteStationRow(view_, address, QString::number(index), view_.strSlave, name, vendor, comment);

  PaintingHeld held(&host_.Window());
  host_.LoadStation(index);
  host_.DressStation(index, SlavePictureTitle(address, name), pictureFile,
                     StationTag{StationTag::Kind::Slave, gsdFile, name, index, address, false, false}, name,
                     kNormalPictureColor);
  StationPicture* picture = host_.Picture(index);
  picture->box.Move(static_cast<int>(view_.PastePosX), static_cast<int>(view_.PastePosY));
  picture->box.SetVisible(true);

  LayPastedDropLine(index, address, *picture);

  host_.GrowInnerFrame(view_.PastePosX + view_.ProfibusFrame.Left() + picture->box.Width(),
                       picture->box.Height() + view_.ProfibusFrame.Top() + view_.PastePosY);
  host_.UpdateLines();
  host_.ArrangeScrollBars();

  if (!view_.SetMaster) {
    picture->glyph->setFocus(Qt::OtherFocusReason);
    host_.NodeGlyph_GotFocus(static_cast<int16_t>(index));
  }
}

std::optional<WaitingCutStation> StationClipboard::WaitingCut() {
  for (BusViewForm* view : CountedViews()) {
    const StationClipboard& clipboard = view->Clipboard();
    if (clipboard.Mark() == 0 || !clipboard.view_.CutNodeGlyph) continue;
    const StationPicture* picture = clipboard.host_.Picture(clipboard.Mark());
    if (picture == nullptr || !picture->tag) return std::nullopt;
    return WaitingCutStation{picture->tag->name, picture->tag->address,
                             BusTitle(clipboard.view_, clipboard.host_.Window())};
  }
  return std::nullopt;
}
