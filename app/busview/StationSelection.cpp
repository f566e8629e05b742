// Station selection: the one selected picture carries the selected colour,
// a selected slave is the engine's current slave, and the panel below the
// graphic shows the station list for the master or, for a slave, its module
// list with its name and its place in the device catalog.
#include "busview/StationSelection.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <utility>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MasterDialogView.h"
#include "busview/ModuleList.h"
#include "busview/SlaveDialogLink.h"
#include "busview/StationEngine.h"
#include "busview/StationPopup.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectBusView.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/ElidedLabel.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/RowSelection.h"
#include "services/StationGsd.h"

namespace {

constexpr int kFamilies = 126;
constexpr int kNameLabelRoom = 27;
constexpr int kPathLabelRoom = 65;
constexpr int32_t kNothingShown = 3;

// The catalog captions of the slave families, as the catalog tree names
// them: 0 to 12 by name, every other family under "others".
QString FamilyCaption(const TreLLAN& main, int family) {
  const std::array<const QString*, 13> named{&main.StrGeneral, &main.StrDrives,  &main.StrSwitchingDevices,
                                             &main.StrIO,      &main.StrValves,  &main.StrControllers,
                                             &main.StrHMI,     &main.StrEncoder, &main.StrNC,
                                             &main.StrGateway, &main.StrPLCs,    &main.StrIdentSystems,
                                             &main.StrPA};
  const QString& caption =
      family >= 0 && family < static_cast<int>(named.size()) ? *named[static_cast<size_t>(family)] : main.StrOthers;
  return main.StrRootElement + QLatin1Char('\\') + caption;
}

// A label's text cut to its room with "..", the whole text as tool tip: at
// most `room` characters of the text show (then "..").
void SetCutLabel(QLabel* label, const QString& text, int room) {
  ShowCutText(label, text.size() > room ? text.left(room) + QStringLiteral("..") : text, text);
}

// A value label takes the width its text needs in this font, at least as
// far as its designed right edge and at most up to `limit` pixels from its
// container's left edge; a text that still does not fit ends in an ellipsis.
void FitValueLabel(ElidedLabel* label, int designedRight, int limit) {
  const int wanted = std::max(label->WholeTextWidth(), designedRight - label->x());
  label->resize(std::max(std::min(wanted, limit - label->x()), 0), label->height());
}

// The next monitor cycle paints the frame of every station afresh.
void ForgetShownStates(BusViewParts& view, const BusViewHost& host) {
  for (int i = 1; i <= view.PicIndex; ++i) {
    const StationPicture* picture = host.PictureInUse(i) ? host.Picture(i) : nullptr;
    if (picture == nullptr || !picture->tag) continue;
    const int32_t address = picture->tag->address;
    if (address >= 0 && address < static_cast<int32_t>(view.StationDiagState.size()))
      view.StationDiagState[static_cast<size_t>(address)] = kNothingShown;
  }
}

}  // namespace

int16_t StationSelection::Selected() const {
  return view_.ActiveIndex;
}

void StationSelection::Select(int16_t index, bool listRowFollows) {
  if (!host_.PictureInUse(index) || host_.Picture(index) == nullptr) index = 0;
  const bool another = index != view_.ActiveIndex;
  view_.ActiveIndex = index;
  view_.SelectedIndex = index;
  Show(another, listRowFollows);
}

QTreeWidgetItem* StationSelection::SelectInStationList(int16_t index) {
  Select(index);
  // A selected slave shows its module list; here the station list stays.
  view_.SlaveModuleListView->hide();
  QTreeWidget* list = view_.MasterListView;
  list->show();
  ShowSelectedRow();
  QTreeWidgetItem* row = list->currentItem();
  if (row != nullptr) list->scrollToItem(row);
  return row;
}

void StationSelection::Forget(int16_t index) {
  if (index == 0) return;
  if (view_.OldIndex == index) view_.OldIndex = 0;
  if (view_.SelectedIndex == index) view_.SelectedIndex = 0;
  if (view_.ActiveIndex == index) Select(0);
}

void StationSelection::Refresh() {
  Show(false);
}

StationSelection::HeldDisplay::~HeldDisplay() {
  StationSelection& s = selection_;
  if (--s.held_ > 0 || !std::exchange(s.showPending_, false)) return;
  s.Show(std::exchange(s.rowFollowsPending_, false));
}

void StationSelection::Show(bool newlySelected, bool listRowFollows) {
  if (held_ > 0) {
    showPending_ = true;
    rowFollowsPending_ = rowFollowsPending_ || (newlySelected && listRowFollows);
    Reactivate();
    return;
  }
  const int16_t index = view_.ActiveIndex;
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  ShowColours(picture != nullptr ? index : int16_t(0));
  ShowFocusMark();

  ForgetShownStates(view_, host_);
  // The cycle runs only while this view is online.
  if (view_.IsOnlineFlag) {
    if (!view_.TimerMonitor->isActive()) view_.TimerMonitor->start();
  } else {
    view_.TimerMonitor->stop();
  }

  // The module catalog was opened for a row of the list shown before.
  host_.HideModuleCatalog();
  if (picture != nullptr && picture->tag && !picture->tag->IsMaster())
    ShowSlave(*picture->tag);
  else
    ShowNoSlave(picture != nullptr && picture->tag);
  ShowStationListRow(picture, newlySelected && listRowFollows);
  EnableCommands(picture);
}

void StationSelection::ShowFocusMark() {
  const bool canvasFocused = view_.InnerProfibusFrameWidget->hasFocus();
  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (!host_.PictureInUse(i)) continue;
    if (NodeGlyph* glyph = host_.NodeGlyphAt(i)) glyph->setFocusMark(canvasFocused && i == view_.ActiveIndex);
  }
  // Without a station to mark, the canvas marks itself.
  view_.InnerProfibusFrameWidget->SetFocusFrame(canvasFocused && !host_.PictureInUse(view_.ActiveIndex));
}

void StationSelection::CanvasFocusChanged() {
  ShowFocusMark();
}

void StationSelection::Reactivate() {
  const int16_t index = view_.ActiveIndex;
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) return;
  // Quietly: a refusal is told when a command acts on the slave.
  PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, picture->tag->address);
}

void StationSelection::ShowColours(int16_t index) {
  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (!host_.PictureInUse(i)) continue;
    if (NodeGlyph* glyph = host_.NodeGlyphAt(i))
      glyph->setBackColor(i == index ? kSelectedPictureColor : kNormalPictureColor);
  }
}

void StationSelection::ShowNoSlave(bool masterShown) {
  // The master shows the station list; without a station the panel shows
  // the same, and nothing of a slave stays behind in it.
  view_.MasterListView->show();
  view_.SlaveModuleListView->hide();
  view_.SlaveModuleListView->clear();
  view_.SlaveModuleListView->setProperty("Tag", QString());
  view_.SlaveModuleLVItem.reset();
  if (!masterShown) {
    pathFields_.clear();
    for (QLabel* label : {static_cast<QLabel*>(view_.lblSlaveName), static_cast<QLabel*>(view_.lblTVPValue)}) {
      label->clear();
      label->setToolTip(QString());
    }
  }
  for (QLabel* label :
       std::initializer_list<QLabel*>{view_.lblSlave, view_.lblSlaveName, view_.lblTVPValue, view_.lblTVP})
    label->setVisible(false);
}

void StationSelection::ShowSlave(const StationTag& tag) {
  PbCore& core = PbCore::Instance();
  view_.MasterListView->hide();
  const int32_t rc = core.PBCORE_SetActiveSlave(view_.pbNo, tag.address);
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
    MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
  view_.SlaveModuleListView->clear();
  view_.SlaveModuleLVItem.reset();
  view_.SlaveModuleListView->setProperty("Tag", tag.gsdFile);
  host_.GetData_SlaveModuleListView(tag.address, tag.gsdFile);
  view_.SlaveModuleListView->show();

  QStringList pathFields;
  QString path;
  if (SetCurrentStationGsd(StationKind::Slave, tag.gsdFile, &path) >= 0 && !path.isEmpty())
    pathFields = path.split(QLatin1Char('@'));
  QString name = tag.name;
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, EngineBlanks()) == 1 &&
      core.TransferLength() >= 0)
    name = core.TransferText();
  SetCutLabel(view_.lblSlaveName, QLatin1Char('(') + QString::number(tag.address) + QStringLiteral(") ") + name,
              kNameLabelRoom);
  pathFields_ = pathFields;
  ShowCatalogPath();
  for (QLabel* label :
       std::initializer_list<QLabel*>{view_.lblSlave, view_.lblSlaveName, view_.lblTVPValue, view_.lblTVP})
    label->setVisible(true);
}

void StationSelection::ShowStationListRow(const StationPicture* picture, bool newlySelected) {
  QTreeWidget* list = view_.MasterListView;
  // Without a selected station no row stands for one.
  if (picture == nullptr || !picture->tag) {
    if (list->currentItem() == nullptr && list->selectedItems().isEmpty()) return;
    const QSignalBlocker quiet(list);
    SelectRow(list, nullptr);
    return;
  }
  // While the master stays selected the station list is shown and its
  // current row is the one the user moved to there; the master's selection
  // itself (a click, Ctrl+D) puts the list on the master's row, so that
  // Enter acts on the station shown as selected.
  if (picture->tag->IsMaster() && !newlySelected) return;
  QTreeWidgetItem* row = list->topLevelItem(picture->tag->address);
  if (row == nullptr || (row == list->currentItem() && row->isSelected())) return;
  const QSignalBlocker quiet(list);
  SelectRow(list, row);
}

void StationSelection::ShowSelectedRow() {
  const int16_t index = view_.ActiveIndex;
  ShowStationListRow(host_.PictureInUse(index) ? host_.Picture(index) : nullptr, true);
}

void StationSelection::EnableCommands(const StationPicture* picture) {
  // The GSD viewer opens the selected station's file: without one it has
  // nothing to open.
  const bool gsd = picture != nullptr && picture->tag && !picture->tag->gsdFile.isEmpty();
  view_.MenuToolsGSDViewer->setEnabled(gsd);
  EnableMenuItem(&host_.Window(), "ProfibusPicOpenGSDWithViewer", gsd);
}

void StationSelection::ActiveNodeGlyph(int16_t Index) {
  Select(Index);
}

void StationSelection::ShowCatalogPath() {
  const TreLLAN* main = TreLLAN::Instance();
  if (pathFields_.size() >= 2 && main != nullptr) {
    const double family = LeadingNumber(pathFields_.first());
    QString pathText = FamilyCaption(*main, family >= 0 && family < kFamilies ? static_cast<int>(family) : -1);
    for (int i = 1; i < pathFields_.size(); ++i) pathText += QLatin1Char('\\') + pathFields_[i];
    SetCutLabel(view_.lblTVPValue, pathText, kPathLabelRoom);
  } else {
    view_.lblTVPValue->clear();
    view_.lblTVPValue->setToolTip(QString());
  }
  FitSlaveLabels();
}

void StationSelection::CatalogChanged() {
  // A module catalog open for the list was filled from the file as it was.
  host_.HideModuleCatalog();
  const int16_t index = view_.ActiveIndex;
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) return;
  const StationTag tag = *picture->tag;

  const bool stationListShown = !view_.MasterListView->isHidden();
  // The rows of a missing file (no slots, no bytes, no addresses) or of the
  // file as it was give way to the file's own, read as a click reads them.
  host_.Modules().FillAgain(tag);
  if (stationListShown) {
    view_.SlaveModuleListView->hide();
    view_.MasterListView->show();
  }

  pathFields_.clear();
  QString path;
  if (SetCurrentStationGsd(StationKind::Slave, tag.gsdFile, &path) >= 0 && !path.isEmpty())
    pathFields_ = path.split(QLatin1Char('@'));
  ShowCatalogPath();
  EnableCommands(picture);
}

void StationSelection::ShowSlaveLabelsAgain() {
  // The name is no language text, but the caption in front of it may have
  // moved its label's left edge.
  ShowCatalogPath();
}

void StationSelection::FitSlaveLabels() {
  // The path caption and the path give way to the right for a name of as
  // many characters as the name label takes, each as wide as a digit (the
  // design's width was measured for a smaller font); a wider name ends in an
  // ellipsis.
  ElidedLabel* name = view_.lblSlaveName;
  const int chrome = name->WholeTextWidth() - name->fontMetrics().horizontalAdvance(name->text());
  const int room = name->fontMetrics().horizontalAdvance(QString(kNameLabelRoom, QLatin1Char('0'))) + chrome;
  const int gap = TwipsToPixels(BusViewForm::kLabelGap);
  QLabel* caption = view_.lblTVP;
  const int captionLeft =
      std::max(TwipsToPixels(BusViewForm::kPathCaptionLeft), name->x() + std::min(name->WholeTextWidth(), room) + gap);
  caption->move(captionLeft, caption->y());
  QLabel* path = view_.lblTVPValue;
  path->move(std::max(TwipsToPixels(BusViewForm::kPathValueLeft), caption->x() + caption->width() + gap), path->y());

  // The name stops short of the path caption; the path keeps the margin the
  // lists keep from the panel's right edge.
  constexpr int kPanelMargin = 80;
  FitValueLabel(view_.lblSlaveName, TwipsToPixels(BusViewForm::kSlaveNameLeft + BusViewForm::kSlaveNameWidth),
                view_.lblTVP->x() - TwipsToPixels(BusViewForm::kLabelGap));
  FitValueLabel(view_.lblTVPValue, TwipsToPixels(BusViewForm::kPathValueLeft + BusViewForm::kPathValueWidth),
                view_.lblTVPValue->parentWidget()->width() - TwipsToPixels(kPanelMargin));
}

void StationSelection::ShowOthersUnselected(int index) {
  for (int i = 1; i <= view_.PicIndex; ++i) {
    if (i == index || !host_.PictureInUse(i)) continue;
    if (NodeGlyph* other = host_.NodeGlyphAt(i)) other->setBackColor(kNormalPictureColor);
  }
}

void StationSelection::NodeGlyph_GotFocus(int16_t Index) {
  if (view_.OldIndex != Index) {
    Select(Index);
    view_.OldIndex = Index;
  }
  if (!view_.SetMaster) {
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
  } else {
    view_.MasterListView->setFocus(Qt::OtherFocusReason);
    view_.OldIndex = Index;
  }
}

void StationSelection::PictureTookFocus(int16_t index, Qt::FocusReason reason) {
  if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
  NodeGlyph_GotFocus(index);
}

void StationSelection::NodeGlyph_Click(int index) {
  if (std::exchange(popupAnsweredRelease_, false)) return;
  const StationPicture* picture = host_.Picture(index);
  if (index != view_.MasterIndex) {
    if (picture != nullptr && picture->tag) PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, picture->tag->address);
    view_.SetMaster = false;
  }
  if (view_.OldIndex != index) {
    Select(static_cast<int16_t>(index));
    view_.OldIndex = static_cast<int16_t>(index);
    return;
  }
  // The picture was selected already (its focus came first): only the
  // frames are painted afresh by the next monitor cycle, and a click on the
  // master's picture brings the list back to the master's row.
  if (index == view_.MasterIndex) ShowSelectedRow();
  ForgetShownStates(view_, host_);
  if (!view_.IsOnlineFlag) view_.TimerMonitor->stop();
}

void StationSelection::NodeGlyph_DblClick(int index) {
  if (index == 0) return;
  view_.Timer_DblClick->start();
}

void StationSelection::Timer_DblClick_Timer() {
  if (view_.inDblClickCommand) return;
  view_.inDblClickCommand = true;
  host_.MenuProfibusObjectProperty_Click();
  view_.inDblClickCommand = false;
  view_.Timer_DblClick->stop();
}
