#include "online/ScanTableEditing.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "mainwindow/TreLLAN.h"
#include "online/ScanMatching.h"
#include "online/ScanState.h"
#include "online/ScanTable.h"
#include "services/InPlaceEditor.h"

namespace {

const InPlaceEditor::Exit kEnter{InPlaceEditor::Exit::By::Key, Qt::Key_Return};
const InPlaceEditor::Exit kClickBeside{InPlaceEditor::Exit::By::Click, Qt::Key_unknown};

// A press beside an open drop-down goes to the drop-down, which closes with
// it; the control beneath never hears of it, so the list itself would stay
// open over its cell with the buttons off. Such a press leaves the list.
class PressBesideDropDown : public QObject {
 public:
  PressBesideDropDown(QComboBox* list, std::function<void()> left)
      : QObject(list), list_(list), left_(std::move(left)) {
    // The drop-down is a window of its own, made with the list's view.
    list->view()->window()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* popup = static_cast<QWidget*>(watched);
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    const QRect dropDown(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    // A press on the list's own field only closes the drop-down, as ever.
    const QRect field(list_->mapToGlobal(QPoint(0, 0)), list_->size());
    if (!dropDown.contains(at) && !field.contains(at)) QTimer::singleShot(0, this, left_);
    return false;
  }

 private:
  QComboBox* list_;
  std::function<void()> left_;
};

// Escape in the open drop-down of a list that Escape closes: Qt's drop-down
// would take it for itself and close alone, leaving the list over its cell
// with the buttons off until a second Escape. One Escape leaves the list.
class EscapeInDropDown : public QObject {
 public:
  EscapeInDropDown(QComboBox* list, std::function<void()> dropped)
      : QObject(list), list_(list), dropped_(std::move(dropped)) {
    // Installed after the drop-down's own filter, so it is asked first.
    list->view()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    // Claimed as a key of the drop-down, so that it arrives as a press here
    // and no shortcut of the window (its Cancel) sees it.
    key->accept();
    if (event->type() == QEvent::KeyPress) {
      list_->hidePopup();
      dropped_();
    }
    return true;
  }

 private:
  QComboBox* list_;
  std::function<void()> dropped_;
};

}  // namespace

ScanTableEditing::ScanTableEditing(ScanTable& table, ScanState& state, ScanWindow& window, ScanMatching& matching,
                                   Lists lists)
    : table_(table), state_(state), window_(window), matching_(matching), lists_(lists) {
  moduleEditor_ = MakeEditor(lists_.ComboForModule);
  moduleEditor_->Drop = [this] { ComboForModule_KeyDown(Qt::Key_Escape); };
  new EscapeInDropDown(lists_.ComboForModule, [this] { moduleEditor_->DropNow(); });
  moduleEditor_->Commit = [this](const InPlaceEditor::Exit& how) {
    if (how.by == InPlaceEditor::Exit::By::Click) {
      // A click beside the list closes it without a choice.
      lists_.ComboForModule->hide();
      window_.EnableButtons(true);
    } else {
      ComboForModule_KeyDown(how.key);
    }
    return true;
  };
  gsdEditor_ = MakeEditor(lists_.ComboForGSD);
  // The GSD list does not react to Escape: it stays open.
  gsdEditor_->SetEscapeDrops(false);
  gsdEditor_->KeyDown = [](const QKeyEvent& key) { return key.key() == Qt::Key_Escape; };
  gsdEditor_->Commit = [this](const InPlaceEditor::Exit& how) {
    if (how.by == InPlaceEditor::Exit::By::Click) {
      // A click beside the list closes it without a choice; the buttons come
      // back whatever cell stays current (a click on the table's empty part
      // leaves the list's own blue cell current).
      lists_.ComboForGSD->hide();
      window_.EnableButtons(true);
    } else {
      ComboForGSD_KeyDown(how.key);
    }
    return true;
  };
}

InPlaceEditor* ScanTableEditing::MakeEditor(QComboBox* list) {
  auto* editor = new InPlaceEditor(list, list);
  editor->SetCommitKeys({Qt::Key_Return});
  QPointer<InPlaceEditor> watched = editor;
  new PressBesideDropDown(list, [watched, list] {
    // Unless the press opened the list anew (on another cell of its kind).
    if (watched != nullptr && !list->view()->isVisible()) watched->CommitNow(kClickBeside);
  });
  return editor;
}

void ScanTableEditing::HideLists() {
  for (InPlaceEditor* editor : {moduleEditor_, gsdEditor_}) {
    auto* list = static_cast<QComboBox*>(editor->Editor());
    list->hidePopup();
    editor->Close();
  }
}

int ScanTableEditing::StationRowOf(int row) const {
  // Module rows carry neither a mark nor an address; their station is the
  // first row above that does.
  while (row > 1 && table_.Mark(row) == ScanMark::None && table_.CellText(row, ScanTable::ColAddress).isEmpty()) --row;
  return row;
}

bool ScanTableEditing::IsSlaveRow(int row) const {
  return row >= 1 && row <= table_.RowCount() && !table_.CellText(row, ScanTable::ColAddress).isEmpty() &&
         !state_.IsMasterState(table_.CellText(row, ScanTable::ColState));
}

void ScanTableEditing::CurrentRowChanged(int row) {
  if (!IsSlaveRow(row)) window_.EnableAddressButton(false);
}

bool ScanTableEditing::CurrentCellIsBlue() const {
  return table_.CellColor(table_.CurrentRow(), table_.CurrentColumn()) == ScanTable::kBlue;
}

void ScanTableEditing::MSFlexGridNetworkScan_MouseDown(int row, int column) {
  HideLists();
  if (row <= 0) {
    window_.EnableButtons(true);
    return;
  }
  table_.SetCurrentCell(row, column);

  if (column == ScanTable::ColMark) {
    if (table_.Mark(row) == ScanMark::Selected)
      table_.SetMark(row, ScanMark::Unselected, ScanTable::kDarkRed);
    else if (table_.Mark(row) == ScanMark::Unselected)
      table_.SetMark(row, ScanMark::Selected, ScanTable::kGreen);
  }

  // Only a slave's own address can be changed online.
  window_.EnableAddressButton(column == ScanTable::ColAddress && IsSlaveRow(row));

  if (column == ScanTable::ColModule && CurrentCellIsBlue())
    OpenModuleList();
  else
    window_.EnableButtons(true);

  if (column != ScanTable::ColGsd) return;
  if (!state_.NoGSDFound.isEmpty() && table_.CellText(row, ScanTable::ColGsd) == state_.NoGSDFound) {
    if (TreLLAN* main = TreLLAN::Instance()) main->ToolsInstallNewGSD_Click(0, QString());
    const QString ident = table_.CellText(row, ScanTable::ColIdent);
    bool ok = false;
    const uint32_t number = ident.mid(ident.indexOf(QLatin1Char('x')) + 1).toUInt(&ok, 16);
    if (ok) matching_.ScanSelectedDevice(QString(), row, static_cast<int32_t>(number));
  } else if (CurrentCellIsBlue()) {
    OpenGsdList();
  }
}

void ScanTableEditing::MSFlexGridNetworkScan_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  (void)modifiers;
  if (key == Qt::Key_F5) window_.Rescan();
}

void ScanTableEditing::SizeCombo(QComboBox* list) {
  QTableWidget* grid = table_.Grid();
  QFont font = list->font();
  font.setPointSizeF(grid->font().pointSizeF());
  list->setFont(font);
  const QModelIndex index = grid->model()->index(table_.CurrentRow() - 1, table_.CurrentColumn());
  // The table brings a pressed cell into view on its own, but only after the
  // press: a list placed before would stand where the cell stood. The cell
  // is brought into view first, so that the list is placed where it stays.
  grid->scrollTo(index);
  const QRect cell = grid->visualRect(index);
  const QPoint topLeft = grid->viewport()->mapTo(window_.Widget(), cell.topLeft());
  // A cell cut off at the table's right edge gets a list that ends there.
  const int right = grid->viewport()->mapTo(window_.Widget(), QPoint(grid->viewport()->width(), 0)).x();
  const int width = std::min(cell.width(), right - topLeft.x());
  list->setGeometry(topLeft.x(), topLeft.y(), std::max(width, 1), list->sizeHint().height());
}

void ScanTableEditing::ShowList(QComboBox* list) {
  window_.EnableButtons(false);
  (list == lists_.ComboForModule ? moduleEditor_ : gsdEditor_)->Open();
  list->showPopup();
}

void ScanTableEditing::OpenModuleList() {
  QComboBox* list = lists_.ComboForModule;
  SizeCombo(list);
  const int row = table_.CurrentRow();
  const QString shown = table_.CellText(row, table_.CurrentColumn());
  // Another GSD file of the same ident may name a module alike: the names
  // offered are those of the file the row's station stands for.
  const QString gsdFile = table_.CellText(StationRowOf(row), ScanTable::ColGsd);
  const auto record = std::find_if(
      state_.CfgModuleTable.begin(), state_.CfgModuleTable.end(),
      [&](const ScanState::CfgModuleRecord& r) { return r.GsdFile == gsdFile && r.Names.contains(shown); });
  if (record == state_.CfgModuleTable.end() || record->Names.size() < 2) {
    window_.EnableButtons(true);
    return;
  }
  list->clear();
  list->addItems(record->Names);
  list->setCurrentIndex(static_cast<int>(record->Names.indexOf(shown)));
  ShowList(list);
}

void ScanTableEditing::OpenGsdList() {
  QComboBox* list = lists_.ComboForGSD;
  SizeCombo(list);
  const int row = table_.CurrentRow();
  const auto record = std::find_if(state_.GsdChoices.begin(), state_.GsdChoices.end(),
                                   [row](const ScanState::GsdChoiceRecord& r) { return r.Row == row; });
  if (record == state_.GsdChoices.end()) {
    window_.EnableButtons(true);
    return;
  }
  list->clear();
  list->addItems(record->Files);
  list->setCurrentIndex(static_cast<int>(record->Files.indexOf(table_.CellText(row, ScanTable::ColGsd))));
  ShowList(list);
}

void ScanTableEditing::ComboForModule_Click() {
  if (!lists_.ComboForModule->isVisible() || table_.CurrentColumn() != ScanTable::ColModule) return;
  const int row = table_.CurrentRow();
  table_.SetCellColor(row, ScanTable::ColModule, ScanTable::kBlue);
  table_.SetCell(row, ScanTable::ColModule, lists_.ComboForModule->currentText());
  if (!moduleEditor_->CommitNow(kEnter)) ComboForModule_KeyDown(Qt::Key_Return);
}

void ScanTableEditing::ComboForGSD_Click() {
  if (!lists_.ComboForGSD->isVisible() || table_.CurrentColumn() != ScanTable::ColGsd) return;
  const int row = table_.CurrentRow();
  table_.SetCellColor(row, ScanTable::ColGsd, ScanTable::kBlue);
  table_.SetCell(row, ScanTable::ColGsd, lists_.ComboForGSD->currentText());
  if (!gsdEditor_->CommitNow(kEnter)) ComboForGSD_KeyDown(Qt::Key_Return);
}

void ScanTableEditing::ComboForModule_KeyDown(Qt::Key key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return;
  moduleEditor_->Release();
  lists_.ComboForModule->hidePopup();
  lists_.ComboForModule->hide();
  window_.EnableButtons(true);
}

void ScanTableEditing::ComboForGSD_KeyDown(Qt::Key key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  QComboBox* list = lists_.ComboForGSD;
  const QString file = list->currentText();
  gsdEditor_->Release();
  list->hidePopup();
  list->hide();
  // The station is evaluated again with the file chosen.
  if (!file.isEmpty()) matching_.ScanSelectedDevice(file, table_.CurrentRow(), 0);
  window_.EnableButtons(true);
}

void ScanTableEditing::ComboForGSD_LostFocus() {
  if (!CurrentCellIsBlue()) window_.EnableButtons(true);
}

void ScanTableEditing::Form_MouseDown() {
  HideLists();
  window_.EnableButtons(true);
  window_.Widget()->setFocus(Qt::MouseFocusReason);
}
