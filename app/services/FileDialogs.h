// File and folder dialogs. Every dialog of the program goes through these
// calls; tests install a ScriptedFileDialogs that records each request and
// answers from a script. An empty answer means the user cancelled.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

struct FileDialogRequest {
  enum Kind { OpenFile, OpenFiles, SaveFile, Folder };
  Kind kind = OpenFile;
  QString title;
  QString folder;                // start folder
  QString fileName;              // preset file name
  QString filter;                // Qt filter text ("XML files (*.xml)")
  bool confirmOverwrite = true;  // save dialogs ask before replacing a file
  bool allowNewFolder = true;    // folder dialogs offer to make a new folder
  QWidget* owner = nullptr;      // the window the dialog belongs to (else the active one)
};

class FileDialogHandler {
 public:
  virtual ~FileDialogHandler() = default;
  // The chosen paths; empty when cancelled. Single-choice kinds give at most one.
  virtual QStringList Show(const FileDialogRequest& request) = 0;
};

QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter,
                        const QString& fileName = {});
QStringList GetOpenFileNames(const QString& title, const QString& folder, const QString& filter,
                             const QString& fileName = {});
QString GetSaveFileName(const QString& title, const QString& folder, const QString& filter,
                        const QString& fileName = {}, bool confirmOverwrite = true);
QString GetExistingDirectory(const QString& title, const QString& folder);
QString GetExistingDirectory(const QString& title, const QString& folder, QWidget* owner, bool allowNewFolder);

void SetFileDialogHandler(std::unique_ptr<FileDialogHandler> handler);

class ScriptedFileDialogs : public FileDialogHandler {
 public:
  QStringList Show(const FileDialogRequest& request) override;
  QList<FileDialogRequest> shown;
  QList<QStringList> answers;  // with the queue empty every dialog is cancelled
};

// Installs a ScriptedFileDialogs and returns it (owned by the service).
ScriptedFileDialogs& ScriptFileDialogs();
