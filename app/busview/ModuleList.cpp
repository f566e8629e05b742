#include "busview/ModuleList.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

#include "busview/BusViewForm.h"
#include "busview/StationEngine.h"
#include "busview/StationMarks.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/RowSelection.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"

namespace {

// GSD keywords of the module slots.
constexpr int32_t kGsdMaxModule = 1;
constexpr int32_t kGsdModularStation = 11;
constexpr int32_t kGsdModulOffset = 6;

// The number a keyword answers: nullopt when the engine did not answer 1,
// `unreadable` when it answered without a readable text.
std::optional<double> KeywordNumber(int32_t id, double unreadable) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetGSDProperty(id, EngineBlanks()) != 1) return std::nullopt;
  if (core.TransferLength() < 0) return unreadable;
  return LeadingNumber(core.TransferText());
}

// An engine text answer: the transfer text, or empty for a negative length.
QString Answer() {
  const PbCore& core = PbCore::Instance();
  return core.TransferLength() >= 0 ? core.TransferText() : QString();
}

// Whether `file` is the GSD file the engine's current slave was made from.
bool IsOwnGsdFile(const QString& file) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_GSDFILENAME, PBCORE_PROPERTY_GET, EngineBlanks()) != 1) return false;
  return Answer().compare(file, Qt::CaseInsensitive) == 0;
}

QString AddressCell(int32_t position, int32_t operation, int32_t length) {
  if (length == 0) return {};
  int32_t address = 0;
  if (PbCore::Instance().PBCORE_GetSetModuleDPRBase(position, operation, &address) < 0) return {};
  return ModuleAddressText(address, length);
}

}  // namespace

QString ModuleCfgText(const QString& byteList) {
  if (byteList.isEmpty()) return {};
  QStringList bytes;
  for (const QString& field : byteList.split(QLatin1Char('@'))) {
    const int value = static_cast<int>(LeadingNumber(field)) & 0xFF;
    bytes << QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
  }
  return bytes.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- the catalog's access

QList<CatalogBusView::ModuleRow> ModuleList::CatalogModuleRows() const {
  QList<CatalogBusView::ModuleRow> rows;
  for (int i = 1; i <= RowCount(); ++i) {
    const QTreeWidgetItem* item = Row(i);
    rows.append({item->text(0), HoldsModule(item)});
  }
  return rows;
}

void ModuleList::CatalogClearModuleList() {
  view_.SlaveModuleListView->clear();
}

void ModuleList::CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName) {
  GetData_SlaveModuleListView(slaveAddress, gsdFileName);
}

void ModuleList::CatalogShowModuleList() {
  view_.SlaveModuleListView->show();
  view_.SlaveModuleListView->viewport()->update();
}

void ModuleList::CatalogScrollModuleRow(int row) {
  if (QTreeWidgetItem* item = Row(row)) view_.SlaveModuleListView->scrollToItem(item);
}

// ---------------------------------------------------------------- filling

std::optional<ModuleList::Contents> ModuleList::ReadContents(int32_t address, const QString& gsdFileName) {
  PbCore& core = PbCore::Instance();
  // Without the slave the module queries would read whichever slave the
  // engine had current: better no rows than another slave's modules.
  if (core.PBCORE_SetActiveSlave(view_.pbNo, address) < 0) return std::nullopt;
  const int32_t gsd = SetCurrentStationGsd(StationKind::Slave, gsdFileName);
  if (EngineFailedFatally(gsd)) return std::nullopt;
  // A station whose own GSD file is not installed (or names a master
  // module's) shows the modules it holds, marked, so that it can be mended
  // or replaced; only its file knows its slots, and no module is added to it.
  const bool fileMissing = gsd < 0 && IsOwnGsdFile(gsdFileName);
  if (gsd < 0 && !fileMissing) {
    MsgBox(LngText("/Error/ErrSlaveModuleList"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return std::nullopt;
  }
  Contents contents;
  contents.fileMissing = fileMissing;
  int maxModule = 0;
  int firstSlot = 0;
  if (!fileMissing) {
    maxModule = static_cast<int16_t>(KeywordNumber(kGsdMaxModule, kFallbackRows).value_or(kFallbackRows));
    const std::optional<double> modular = KeywordNumber(kGsdModularStation, 1);
    contents.modular = modular;
    firstSlot = static_cast<int>(KeywordNumber(kGsdModulOffset, 0).value_or(0));
    if (!modular || *modular != 1) firstSlot = 0;
  }
  int32_t positions = core.PBCORE_GetSlaveModuleCnt();
  if (positions < 0) positions = 0;
  // A module the marks name, even one without a name or configuration bytes
  // (the file that held it gave it none), is shown: it is there to be mended.
  // The marks are read afresh for such a module only: those read last may
  // name a module just taken away.
  std::optional<std::vector<EngineMark>> marks;
  const auto markedPosition = [&](int32_t position) {
    if (!marks) {
      const std::string kept = core.TransferTextStd();
      marks.emplace();
      for (const EngineMark& mark : MasterSystemMarks(core, view_.pbNo))
        if (mark.station == address) marks->push_back(mark);
      core.SetTransferText(kept);
    }
    return std::any_of(marks->begin(), marks->end(),
                       [position](const EngineMark& m) { return m.moduleNo == position; });
  };
  // A module in front of the station's first slot (its file was revised to
  // start the slots later, or gives a compact station one module) has its
  // row all the same, as has one past the file's last slot: it carries a
  // mark, and the user moves or deletes it there.
  std::vector<std::optional<Held>>& held = contents.held;
  held.resize(static_cast<size_t>(positions));
  for (int32_t position = 1; position <= positions; ++position) {
    if (core.PBCORE_GetSlaveModuleName(position, EngineBlanks()) < 0) continue;
    const QString name = Answer();
    const int32_t rc = core.PBCORE_GetModuleCfgData(position, EngineBlanks());
    if (rc < 0) {
      if (!EngineFailedFatally(rc))
        MsgBox(LngText("/Error/ErrCfgData"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
      return contents;
    }
    const QString cfg = ModuleCfgText(Answer());
    if (name.isEmpty() && cfg.isEmpty() && !markedPosition(position)) continue;
    held[static_cast<size_t>(position - 1)] = Held{name, cfg};
  }
  contents.firstSlot = firstSlot;
  contents.slotCount = maxModule;
  contents.lowSlot = firstSlot;
  for (int slot = 0; slot < std::min(firstSlot, static_cast<int>(positions)); ++slot) {
    if (held[static_cast<size_t>(slot)]) {
      contents.lowSlot = slot;
      break;
    }
  }
  contents.endSlot = std::max(firstSlot + maxModule, static_cast<int>(positions));
  contents.complete = true;
  return contents;
}

std::vector<int> ModuleList::RowSlots(int32_t address, const QString& gsdFileName) {
  const std::optional<Contents> contents = ReadContents(address, gsdFileName);
  std::vector<int> rows;
  if (!contents || !contents->complete) return rows;
  for (int slot = contents->lowSlot; slot < contents->endSlot; ++slot) rows.push_back(slot);
  return rows;
}

void ModuleList::GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName) {
  QTreeWidget* list = view_.SlaveModuleListView;
  list->clear();
  shownStation_.reset();
  heldModules_ = 0;
  firstSlot_ = 0;
  slotCount_ = 0;
  fileMissing_ = false;
  const std::optional<Contents> contents = ReadContents(address, gsdFileName);
  if (!contents) return;
  fileMissing_ = contents->fileMissing;
  firstSlot_ = contents->firstSlot;
  slotCount_ = contents->slotCount;
  // The lock against editing follows the slave shown, so that a drop on a
  // modular slave is not refused for the compact one clicked before.
  if (contents->modular && *contents->modular == 1) view_.ModuleListLocked = false;
  if (contents->modular && *contents->modular == 0) view_.ModuleListLocked = true;
  if (contents->fileMissing) view_.ModuleListLocked = true;
  if (!contents->complete) return;
  const int lowSlot = contents->lowSlot;
  const int endSlot = contents->endSlot;
  const int32_t positions = static_cast<int32_t>(contents->held.size());
  const std::vector<std::optional<Held>>& held = contents->held;
  PbCore& core = PbCore::Instance();

  QList<QTreeWidgetItem*> rows;
  for (int slot = lowSlot; slot < endSlot; ++slot) rows.append(new QTreeWidgetItem(QStringList{QString::number(slot)}));
  list->addTopLevelItems(rows);
  shownStation_ = address;
  heldModules_ = 0;
  const auto marked = qScopeGuard([this] { host_.Marks().ShowOnModuleList(); });
  if (positions == 0) return;

  host_.Window().setUpdatesEnabled(false);
  const auto painting = qScopeGuard([this] { host_.Window().setUpdatesEnabled(true); });
  for (int slot = lowSlot; slot < endSlot && slot < positions; ++slot) {
    const std::optional<Held>& module = held[static_cast<size_t>(slot)];
    if (!module) continue;
    ++heldModules_;
    const int32_t position = slot + 1;
    int32_t inputs = 0;
    int32_t outputs = 0;
    core.PBCORE_AnalyzeModuleCfgData(position, &inputs, &outputs);
    QTreeWidgetItem* row = rows[slot - lowSlot];
    row->setData(0, Qt::UserRole, QString::number(slot));
    row->setText(1, module->cfg);
    row->setText(2, module->name.isEmpty() ? LngText("/BusView/UnnamedModule") : module->name);
    row->setText(3, AddressCell(position, INPUT_DPR_GET, inputs));
    row->setText(4, AddressCell(position, OUTPUT_DPR_GET, outputs));
    view_.MasterListView->hide();
  }
}

bool ModuleList::Rebuild() {
  const std::optional<StationTag> station = SelectedStation();
  view_.SlaveModuleListView->clear();
  if (!station || station->IsMaster()) return false;
  GetData_SlaveModuleListView(station->address, station->gsdFile);
  view_.SlaveModuleListView->show();
  view_.SlaveModuleListView->viewport()->update();
  return true;
}

void ModuleList::FillAgain(const StationTag& station) {
  QTreeWidget* list = view_.SlaveModuleListView;
  const std::optional<int> currentSlot = SlotOf(list->currentItem());
  const std::optional<int> topSlot = SlotOf(list->itemAt(QPoint(1, 1)));
  view_.SlaveModuleLVItem.reset();
  GetData_SlaveModuleListView(station.address, station.gsdFile);
  if (topSlot)
    if (QTreeWidgetItem* row = RowOfSlot(*topSlot)) list->scrollToItem(row, QAbstractItemView::PositionAtTop);
  if (currentSlot)
    if (QTreeWidgetItem* row = RowOfSlot(*currentSlot)) {
      const QSignalBlocker quiet(list);
      ::SelectRow(list, row);
    }
}

void ModuleList::ShowHeldAgain() {
  const std::optional<StationTag> station = SelectedStation();
  if (!station || station->IsMaster() || shownStation_ != station->address) return;
  FillAgain(*station);
}

std::optional<StationTag> ModuleList::SelectedStation() const {
  if (!host_.PictureInUse(view_.ActiveIndex)) return std::nullopt;
  const StationPicture* picture = host_.Picture(view_.ActiveIndex);
  if (picture == nullptr || !picture->tag) return std::nullopt;
  return picture->tag;
}

// ---------------------------------------------------------------- rows

QTreeWidgetItem* ModuleList::Row(int row) const {
  return row >= 1 ? view_.SlaveModuleListView->topLevelItem(row - 1) : nullptr;
}

int ModuleList::RowCount() const {
  return view_.SlaveModuleListView->topLevelItemCount();
}

int ModuleList::RowIndex(const QTreeWidgetItem* item) const {
  return item != nullptr ? view_.SlaveModuleListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1 : 0;
}

QTreeWidgetItem* ModuleList::RowOfSlot(int slot) const {
  for (int i = 1; i <= RowCount(); ++i) {
    if (SlotOf(Row(i)) == slot) return Row(i);
  }
  return nullptr;
}

std::optional<int> ModuleList::SlotOf(const QTreeWidgetItem* row) {
  if (row == nullptr || row->text(0).isEmpty()) return std::nullopt;
  return static_cast<int>(LeadingNumber(row->text(0)));
}

std::optional<int> ModuleList::FirstFreeSlot() const {
  for (int i = 1; i <= RowCount(); ++i) {
    const std::optional<int> slot = SlotOf(Row(i));
    if (slot && InStationSlots(*slot) && !HoldsModule(Row(i))) return slot;
  }
  return std::nullopt;
}

bool ModuleList::HoldsModule(const QTreeWidgetItem* row) {
  return row != nullptr && !RowTag(row).isEmpty();
}

bool ModuleList::Deletable(const QTreeWidgetItem* row) const {
  if (!HoldsModule(row)) return false;
  if (!view_.ModuleListLocked) return true;
  // A compact station's GSD file gives its module: only one it holds beyond
  // that one, or one its marks name, must go.
  if (heldModules_ > 1) return true;
  const std::optional<int> slot = SlotOf(row);
  if (!slot || !shownStation_) return false;
  const std::vector<EngineMark> marks = host_.Marks().MarksOf(*shownStation_);
  return std::any_of(marks.begin(), marks.end(), [&](const EngineMark& m) { return m.moduleNo == *slot + 1; });
}

QString ModuleList::RowTag(const QTreeWidgetItem* row) {
  return row != nullptr ? row->data(0, Qt::UserRole).toString() : QString();
}

void ModuleList::EmptyRow(QTreeWidgetItem* row) {
  if (row == nullptr) return;
  row->setData(0, Qt::UserRole, QVariant());
  for (int column = 1; column < row->columnCount(); ++column) row->setText(column, QString());
}

int ModuleList::FirstVisibleRow() const {
  QTreeWidget* list = view_.SlaveModuleListView;
  if (RowCount() == 0) return 0;
  const QModelIndex top = list->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() + 1 : 1;
}

void ModuleList::ScrollRowToTop(int row) {
  if (QTreeWidgetItem* item = Row(row)) view_.SlaveModuleListView->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void ModuleList::SelectRow(int row) {
  if (QTreeWidgetItem* item = Row(row)) {
    QTreeWidget* list = view_.SlaveModuleListView;
    const QSignalBlocker quiet(list);
    // The list's commands run inside its clicks (the popup opens on the
    // release of the right button): the row stays selected after the click.
    SelectRowOverClick(list, list->indexFromItem(item));
  }
}
