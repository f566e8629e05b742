#include "busview/StationMarks.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include "NodeGlyph.h"
#include "busview/BusViewForm.h"
#include "busview/ModuleList.h"
#include "busview/StationRows.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

// How many reasons a tool tip lists before it says how many more stand.
constexpr int kToolTipLines = 10;
constexpr int kListIconSide = 16;

const QIcon& MendIcon() {
  static const QIcon icon(NodeGlyph::MendMarkPicture(kListIconSide));
  return icon;
}

bool renewPending = false;

}  // namespace

void StationMarks::WatchEngineChanges() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  PbCore::Instance().SetChangeListener([] { RenewAllSoon(); });
}

void StationMarks::RenewAllSoon() {
  if (renewPending) return;
  renewPending = true;
  // The caller may still read the engine's answer: the marks are read once
  // the event that made the change has been handled.
  QTimer::singleShot(0, qApp, [] {
    renewPending = false;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>()) view->Marks().Renew();
  });
}

void StationMarks::Renew() {
  PbCore& core = PbCore::Instance();
  // Whoever called the engine last may read its answer after this.
  const std::string kept = core.TransferTextStd();
  marks_ = view_.pbNo >= 1 ? MasterSystemMarks(core, view_.pbNo) : std::vector<EngineMark>{};
  core.SetTransferText(kept);
  ShowOnPictures();
  ShowOnStationList();
  ShowOnModuleList();
}

std::vector<EngineMark> StationMarks::MarksOf(int32_t station) const {
  std::vector<EngineMark> found;
  for (const EngineMark& mark : marks_)
    if (mark.station == station) found.push_back(mark);
  return found;
}

QString StationMarks::MendText(const std::vector<EngineMark>& marks) {
  if (marks.empty()) return {};
  return LngText("/Marks/NeedsMending") + QLatin1Char('\n') +
         MarkReasonLines(marks, kToolTipLines).join(QLatin1Char('\n'));
}

int32_t StationMarks::StationOfPicture(int index) const {
  const StationPicture* picture = host_.PictureInUse(index) ? host_.Picture(index) : nullptr;
  if (picture == nullptr || !picture->tag) return EngineMark::kMasterMark - 1;
  return picture->tag->IsMaster() ? EngineMark::kMasterMark : picture->tag->address;
}

void StationMarks::ShowOnPicture(int index) {
  const int32_t station = StationOfPicture(index);
  if (station < EngineMark::kMasterMark) return;
  StationPicture* picture = host_.Picture(index);
  const std::vector<EngineMark> marks = MarksOf(station);
  picture->ShowMendText(MendText(marks));
}

void StationMarks::ShowOnPictures() {
  for (int i = 1; i <= view_.PicIndex; ++i) ShowOnPicture(i);
}

void StationMarks::ShowOnRow(QTreeWidgetItem* row, const std::vector<EngineMark>& marks,
                             std::initializer_list<int> cells) {
  if (row == nullptr) return;
  // Each reason is bounded already; the tip shows them all, whole.
  const QString tip = marks.empty() ? QString() : WholeToolTip(MendText(marks));
  const bool marked = !marks.empty();
  // Most rows carry no mark and never did: they are left alone.
  if (!marked && row->data(0, Qt::DecorationRole).isNull() && row->toolTip(0).isEmpty()) return;
  if (marked)
    row->setIcon(0, MendIcon());
  else
    row->setData(0, Qt::DecorationRole, QVariant());
  for (int cell : cells)
    if (row->toolTip(cell) != tip) row->setToolTip(cell, tip);
}

void StationMarks::ShowOnStationList() {
  QTreeWidget* list = view_.MasterListView;
  if (list == nullptr) return;
  for (int address = 0; address < list->topLevelItemCount(); ++address) {
    QTreeWidgetItem* row = list->topLevelItem(address);
    const RowKind kind = KindOfRow(row);
    std::vector<EngineMark> marks;
    if (kind == RowKind::Master)
      marks = MarksOf(EngineMark::kMasterMark);
    else if (kind == RowKind::Slave)
      marks = MarksOf(address);
    // The address and the kind: the other cells show their whole text on
    // hover where it is cut.
    ShowOnRow(row, marks, {0, 1});
  }
}

void StationMarks::ShowOnModuleList() {
  QTreeWidget* list = view_.SlaveModuleListView;
  if (list == nullptr || list->topLevelItemCount() == 0) return;
  const std::optional<int32_t> station = host_.Modules().ShownStation();
  if (!station) return;
  std::vector<EngineMark> marks = MarksOf(*station);
  const ModuleList& modules = host_.Modules();
  for (int i = 1; i <= modules.RowCount(); ++i) {
    QTreeWidgetItem* row = modules.Row(i);
    const std::optional<int> slot = ModuleList::SlotOf(row);
    std::vector<EngineMark> ofModule;
    if (slot)
      for (const EngineMark& mark : marks)
        if (mark.moduleNo == *slot + 1) ofModule.push_back(mark);
    ShowOnRow(row, ofModule, {0});
  }
}
