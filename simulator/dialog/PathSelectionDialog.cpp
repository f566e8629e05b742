/*
 * Shows the offered paths as a modal list and gives back the identifier of the selected row. The
 * constructor fills the rows, marks the preselected one and only then connects the signals. From
 * there a change of selection runs UpdateOk, which asks ChosenId whether there is a row to
 * confirm. A caller runs the dialog and reads ChosenId after it was accepted.
 */
#include "PathSelectionDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The row keeps its identifier as a number under this role in column 0, so ChosenId need not parse
// the text of column 2.
constexpr int kIdRole = Qt::UserRole;

// The maker's router speaks its own language, not the program's.
QString KindText(uint32_t type) {
  return type == 1 ? QStringLiteral("Serial") : type == 2 ? QStringLiteral("Driver") : QStringLiteral("?");
}

}  // namespace

PathSelectionDialog::PathSelectionDialog(const std::vector<OfferedPath>& paths, int32_t preselected, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("PathSelectionDialog"));
  setWindowTitle(QStringLiteral("Select Path"));
  setWindowModality(Qt::ApplicationModal);

  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(QStringLiteral("Choose the path to the master module:"), this);
  layout->addWidget(prompt);

  pathList_ = new QTreeWidget(this);
  pathList_->setObjectName(QStringLiteral("pathList"));
  pathList_->setColumnCount(3);
  pathList_->setHeaderLabels({QStringLiteral("Path"), QStringLiteral("Type"), QStringLiteral("Identifier")});
  pathList_->setRootIsDecorated(false);
  pathList_->setSelectionMode(QAbstractItemView::SingleSelection);
  pathList_->setAllColumnsShowFocus(true);
  for (const OfferedPath& path : paths) {
    // Names come from the user's configuration file: shown as they are.
    auto* row = new QTreeWidgetItem(pathList_, {path.name, KindText(path.type), QString::number(path.id)});
    row->setData(0, kIdRole, path.id);
    // When no path has this identifier the loop selects nothing, and OK starts disabled.
    if (path.id == preselected) {
      pathList_->setCurrentItem(row);
      row->setSelected(true);
    }
  }
  pathList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  pathList_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  pathList_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  pathList_->setMinimumWidth(420);
  layout->addWidget(pathList_);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttons"));
  layout->addWidget(buttons_);

  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(pathList_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
  // A double click counts as OK. It calls accept() past the button, so it has to check for a
  // selection itself.
  connect(pathList_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ChosenId()) accept();
  });
  // The preselection was made before the signals were connected, so the button's first state is
  // set by hand.
  UpdateOk();
  pathList_->setFocus();
}

std::optional<int32_t> PathSelectionDialog::ChosenId() const {
  const QList<QTreeWidgetItem*> selected = pathList_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return selected.front()->data(0, kIdRole).toInt();
}

// OK stands for a choice: without a selected row there is none to give.
void PathSelectionDialog::UpdateOk() {
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(ChosenId().has_value());
}
