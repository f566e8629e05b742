// A small modal dialog for choosing a folder: a drive list, a folder list,
// OK, Cancel and a button that makes a new folder below the highlighted one.
// DirName() shows it and answers the chosen folder ("" for Cancel or close).
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

class ChangeDirForm : public QDialog {
  Q_OBJECT

 public:
  explicit ChangeDirForm(QWidget* parent = nullptr);
  ~ChangeDirForm() override;

  QString DirName();

  // The folder list's highlighted folder; the folder list's path.
  QString HighlightedFolder() const;
  void SetFolderListPath(const QString& folder);

  QComboBox* Drive1 = nullptr;
  QTreeView* Dir1 = nullptr;
  QPushButton* Command1 = nullptr;  // OK
  QPushButton* Command2 = nullptr;  // Cancel
  QPushButton* Command3 = nullptr;  // new folder
  QString Tag;
  QString StrNewDirIn;
  QString StrMakeDir;

  // The one-line prompt for a new folder's name (tests answer it).
  using NamePrompt = std::function<QString(const QString& prompt, const QString& title)>;
  static void SetNamePromptForTests(NamePrompt prompt);

  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Drive1_Change();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void SetLanguage();
  QFileSystemModel* model_ = nullptr;
};
