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

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/MasterDialogView.h"
#include "busview/SlaveDialogLink.h"
#include "busview/StationEngine.h"
#include "busview/StationPopup.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/ElidedLabel.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"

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
  label->setText(text.size() > room ? text.left(room) + QStringLiteral("..") : text);
  label->setToolTip(text);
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

void StationSelection::ActiveNodeGlyph(int16_t Index) {
  PbCore& core = PbCore::Instance();
  view_.MenuToolsGSDViewer->setEnabled(true);
  StationPicture* picture = host_.Picture(Index);
  if (picture != nullptr) picture->glyph->setBackColor(kSelectedPictureColor);

  ForgetShownStates(view_, host_);
  // The cycle runs only while this view is online.
  if (view_.IsOnlineFlag) {
    if (!view_.TimerMonitor->isActive()) view_.TimerMonitor->start();
  } else {
    view_.TimerMonitor->stop();
  }
  view_.ActiveIndex = Index;

  bool slaveShown = false;
  if (picture != nullptr && picture->tag) {
    const StationTag& tag = *picture->tag;
    if (tag.IsMaster()) {
      view_.MasterListView->show();
      view_.SlaveModuleListView->hide();
    } else {
      view_.MasterListView->hide();
      const int32_t rc = core.PBCORE_SetActiveSlave(view_.pbNo, tag.address);
      if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
        MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      slaveShown = true;
      view_.SlaveModuleListView->clear();
      view_.SlaveModuleListView->setProperty("Tag", tag.gsdFile);
      host_.GetData_SlaveModuleListView(tag.address, tag.gsdFile);
      view_.SlaveModuleListView->show();

      QStringList pathFields;
      QString path;
      if (SetCurrentGsd(tag.gsdFile, &path) >= 0 && !path.isEmpty()) pathFields = path.split(QLatin1Char('@'));
      QString name = tag.name;
      if (core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, EngineBlanks()) == 1 &&
          core.TransferLength() >= 0)
        name = core.TransferText();
      SetCutLabel(view_.lblSlaveName, QLatin1Char('(') + QString::number(tag.address) + QStringLiteral(") ") + name,
                  kNameLabelRoom);
      pathFields_ = pathFields;
      ShowCatalogPath();
    }
  }
  for (QLabel* label :
       std::initializer_list<QLabel*>{view_.lblSlave, view_.lblSlaveName, view_.lblTVPValue, view_.lblTVP})
    label->setVisible(slaveShown);
  view_.ActiveIndex = Index;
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

void StationSelection::ShowSlaveLabelsAgain() {
  // The name is no language text, but the caption in front of it may have
  // moved its label's left edge.
  ShowCatalogPath();
}

void StationSelection::FitSlaveLabels() {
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
    ActiveNodeGlyph(Index);
    // Every other picture gets the normal colour back, not only the one
    // selected last: a slave just added carries the selected colour without
    // being the selection, and would otherwise stay marked beside the new one.
    ShowOthersUnselected(Index);
    view_.OldIndex = Index;
    view_.SelectedIndex = Index;
  }
  if (!view_.SetMaster) {
    view_.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
  } else {
    view_.MasterListView->setFocus(Qt::OtherFocusReason);
    view_.OldIndex = Index;
  }
}

void StationSelection::NodeGlyph_Click(int index) {
  const StationPicture* picture = host_.Picture(index);
  if (index != view_.MasterIndex) {
    if (picture != nullptr && picture->tag) PbCore::Instance().PBCORE_SetActiveSlave(view_.pbNo, picture->tag->address);
    view_.SetMaster = false;
  }
  if (view_.OldIndex != index) {
    ActiveNodeGlyph(static_cast<int16_t>(index));
    view_.OldIndex = static_cast<int16_t>(index);
    return;
  }
  // The picture was selected already (its focus came first): only the
  // frames are painted afresh by the next monitor cycle.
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
