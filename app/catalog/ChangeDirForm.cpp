/*
 * Runs a modal folder chooser in which a drive list steers a directory tree. DirName() blocks in
 * exec() and then returns Tag, which OK fills with the highlighted folder and Cancel or closing
 * the window empties. The main window's ExistingGSDPath picks the variant while the dialog is
 * being built: at 1 the title changes and the new-folder button is hidden, so it has to be set
 * before construction.
 */
#include "catalog/ChangeDirForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include "catalog/CatalogRules.h"
#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

// Shared by all dialogs and created on first use. While it is empty, Command3_Click asks through
// QInputDialog.
ChangeDirForm::NamePrompt& Prompt() {
  static ChangeDirForm::NamePrompt prompt;
  return prompt;
}

}  // namespace

// The prompt stays in force for later dialogs until it is replaced; an empty one brings the input
// dialog back.
void ChangeDirForm::SetNamePromptForTests(NamePrompt prompt) {
  Prompt() = std::move(prompt);
}

ChangeDirForm::ChangeDirForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChangeDirForm"));
  setModal(true);
  setFixedSize(TwipsToPixels(QSize(4965, 3870)));
  Drive1 = new QComboBox(this);
  Drive1->setGeometry(TwipsToPixels(QRect(120, 60, 4695, 315)));
  for (const QFileInfo& drive : QDir::drives()) Drive1->addItem(drive.absoluteFilePath());
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  model_->setRootPath(QString());
  Dir1 = new QTreeView(this);
  Dir1->setModel(model_);
  // Column 0 holds the folder name; the model's further columns are hidden, which leaves a plain
  // folder list.
  for (int column = 1; column < model_->columnCount(); ++column) Dir1->hideColumn(column);
  Dir1->header()->hide();
  Dir1->setGeometry(TwipsToPixels(QRect(120, 480, 4695, 2790)));
  Command3 = new QPushButton(this);
  Command3->setGeometry(TwipsToPixels(QRect(120, 3360, 1575, 375)));
  Command1 = new QPushButton(this);
  Command1->setGeometry(TwipsToPixels(QRect(2760, 3360, 975, 375)));
  Command1->setDefault(true);
  Command2 = new QPushButton(this);
  Command2->setGeometry(TwipsToPixels(QRect(3840, 3360, 975, 375)));
  connect(Command1, &QPushButton::clicked, this, &ChangeDirForm::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &ChangeDirForm::Command2_Click);
  connect(Command3, &QPushButton::clicked, this, &ChangeDirForm::Command3_Click);
  // Connected only after the drives are in: the first addItem already moves the current index from
  // -1 to 0, which would call Drive1_Change.
  connect(Drive1, &QComboBox::currentIndexChanged, this, &ChangeDirForm::Drive1_Change);
  WindowRegistry::Instance().Add(this);
  // Comes last because it uses the controls and the model made above.
  Form_Load();
}

ChangeDirForm::~ChangeDirForm() {
  // Unloading the dialog ends the catalog folder question it was opened for.
  if (TreLLAN* main = TreLLAN::Instance()) main->ExistingGSDPath = 0;
  WindowRegistry::Instance().Remove(this);
}

void ChangeDirForm::Form_Load() {
  TreLLAN* main = TreLLAN::Instance();
  const bool existing = main != nullptr && main->ExistingGSDPath == 1;
  Command3->setVisible(!existing);
  SetLanguage();
  const QString folder = main ? main->GSDPath : QDir::homePath();
  // The drive of the folder: here the file system's root.
  const int drive = Drive1->findText(QDir(folder).isRoot() ? folder : QStringLiteral("/"));
  if (drive >= 0) {
    // Without the block, Drive1_Change could first move the tree to the drive's root; the folder
    // itself is selected just below.
    const QSignalBlocker block(Drive1);
    Drive1->setCurrentIndex(drive);
  }
  SetFolderListPath(folder);
  if (main != nullptr) {
    const QRect m = main->frameGeometry();
    const QRect screen = main->screen() ? main->screen()->geometry() : QRect(0, 0, 1920, 1080);
    int top = (m.top() + m.height()) / 2 + m.top() - height() / 2;
    if (top < 0) top = 0;
    if (top + height() > screen.height()) top = screen.height() - TwipsToPixels(1500);
    int left = (m.left() + m.width()) / 2 + m.left() - width() / 2;
    if (left + width() > screen.width()) left = screen.width() - width() - TwipsToPixels(100);
    move(left, top);
  }
}

void ChangeDirForm::SetLanguage() {
  TreLLAN* main = TreLLAN::Instance();
  const bool existing = main != nullptr && main->ExistingGSDPath == 1;
  setWindowTitle(existing ? LngText("/ChangeDirForm/Caption") : LngText("/ChangeDirForm/CaptionNew"));
  Command1->setText(LngText("/CmdOk"));
  Command2->setText(LngText("/CmdCancel"));
  Command3->setText(LngText("/ChangeDirForm/NewDir"));
  StrNewDirIn = LngText("/ChangeDirForm/NewDirIn");
  StrMakeDir = LngText("/ChangeDirForm/MakeDir");
}

// Empty when the tree has no current entry, so OK then gives the same empty Tag as Cancel.
QString ChangeDirForm::HighlightedFolder() const {
  const QModelIndex index = Dir1->currentIndex();
  return index.isValid() ? model_->filePath(index) : QString();
}

// A folder the model cannot find leaves the present selection as it was.
void ChangeDirForm::SetFolderListPath(const QString& folder) {
  const QModelIndex index = model_->index(folder);
  if (!index.isValid()) return;
  Dir1->setCurrentIndex(index);
  Dir1->scrollTo(index);
}

QString ChangeDirForm::DirName() {
  exec();
  return Tag;
}

void ChangeDirForm::Drive1_Change() {
  SetFolderListPath(Drive1->currentText());
}

// Tag is taken before the dialog ends, since DirName() returns it right after exec(). The result
// set after hide() still counts, because exec() returns only once this slot has finished.
void ChangeDirForm::Command1_Click() {
  Tag = HighlightedFolder();
  hide();
  setResult(Accepted);
  done(Accepted);
}

void ChangeDirForm::Command2_Click() {
  Tag.clear();
  done(Rejected);
}

void ChangeDirForm::closeEvent(QCloseEvent* event) {
  Tag.clear();
  if (TreLLAN* main = TreLLAN::Instance()) main->ExistingGSDPath = 0;
  event->accept();
  QDialog::closeEvent(event);
}

void ChangeDirForm::Command3_Click() {
  const QString parent = HighlightedFolder();
  const QString prompt = StrNewDirIn + QLatin1Char(' ') + parent;
  // A cancelled input dialog gives an empty name too, so both cases end at the next check.
  const QString name = Prompt() ? Prompt()(prompt, StrMakeDir)
                                : QInputDialog::getText(this, StrMakeDir, prompt, QLineEdit::Normal, QString());
  if (name.isEmpty()) return;
  // mkdir also fails when the folder already exists; the isDir test then selects the existing one.
  // After any other failure the selection stays on the parent.
  const QString folder = NewFolderPath(parent, name);
  // One level only: a name with a missing folder in between is not made.
  if (QDir().mkdir(folder) || QFileInfo(folder).isDir()) SetFolderListPath(folder);
}
