// Answers the simulated router's path dialog as a user would, for tests that
// run it in their application.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>

// The router's path dialog while it is shown: the modal window, or a shown
// window of that name that is not modal (which the tests then report).
inline QDialog* ShownPathDialog() {
  const auto isPathDialog = [](QWidget* w) {
    return w != nullptr && w->isVisible() && w->objectName() == QLatin1String("PathSelectionDialog");
  };
  if (QWidget* modal = QApplication::activeModalWidget(); isPathDialog(modal)) return qobject_cast<QDialog*>(modal);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (isPathDialog(top)) return qobject_cast<QDialog*>(top);
  return nullptr;
}

// Answers the next path dialog as a user would, from the GUI thread's event
// loop (the dialog's own, once it runs modal): selects the row of `answerId`
// and presses OK, or presses Cancel when it is 0. Records what the dialog showed.
// A dialog that is still open after the answer is closed (and recorded), so
// that the caller's wait ends and the test reports the difference instead of
// waiting for the test runner's time-out.
class PathDialogScript {
 public:
  explicit PathDialogScript(int32_t answerId) : answerId_(answerId) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(5);
  }

  bool shown = false;
  bool applicationModal = false;
  bool onGuiThread = false;
  QStringList rows;  // "id|name|kind"
  int32_t preselected = 0;
  // The dialog stayed open after the answer and was closed by the script.
  bool leftOpen = false;

 private:
  void Poll() {
    QDialog* dialog = ShownPathDialog();
    if (dialog == nullptr) return;
    poll_.stop();
    Answer(dialog);
    if (dialog->isVisible()) {
      leftOpen = true;
      dialog->reject();
    }
  }

  void Answer(QDialog* dialog) {
    shown = true;
    applicationModal = dialog->windowModality() == Qt::ApplicationModal;
    onGuiThread = dialog->thread() == qApp->thread() && QThread::currentThread() == qApp->thread();
    auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("pathList"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
    if (list == nullptr || buttons == nullptr) return dialog->reject();
    QTreeWidgetItem* answer = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      rows << row->text(2) + QLatin1Char('|') + row->text(0) + QLatin1Char('|') + row->text(1);
      if (row->isSelected()) preselected = row->text(2).toInt();
      if (row->text(2).toInt() == answerId_) answer = row;
    }
    if (answerId_ == 0) return buttons->button(QDialogButtonBox::Cancel)->click();
    if (answer == nullptr) return dialog->reject();
    list->clearSelection();
    list->setCurrentItem(answer);
    answer->setSelected(true);
    buttons->button(QDialogButtonBox::Ok)->click();
  }

  int32_t answerId_;
  QTimer poll_;
};

// The router's dialog, which every test run keeps away (an unattended run has
// no user to answer it), shown while this lives.
class RouterDialogShown {
 public:
  RouterDialogShown() { qunsetenv("TRELLAN_SIMULATOR_NO_DIALOG"); }
  ~RouterDialogShown() { qputenv("TRELLAN_SIMULATOR_NO_DIALOG", "1"); }
  RouterDialogShown(const RouterDialogShown&) = delete;
  RouterDialogShown& operator=(const RouterDialogShown&) = delete;
};
