/*
 * Turns each dialog call into a FileDialogRequest and hands it to one program-wide handler, which
 * shows a Qt dialog or replays scripted answers. The public functions fill the request through
 * Request and pass it to Ask; those that return one path take the first entry of the answer, so a
 * cancel reaches their caller as an empty string. Ask creates the real handler at the first
 * request that finds none installed, and SetFileDialogHandler replaces whichever is there.
 */
#include "services/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include "services/WindowHelpers.h"

namespace {

// Qt's dialog reads quotes in the typed name as the bounds of several names
// and keeps only the quoted part; a save takes one name, the one typed.
QString TypedSaveName(const QFileDialog& dialog) {
  // constFirst needs a non-empty list; Show checks that before it calls this.
  const QString chosen = dialog.selectedFiles().constFirst();
  const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QString typed = edit ? edit->text().trimmed() : QString();
  // Without the edit field typed stays empty, and Qt's own choice stands. A typed path with a
  // slash also keeps that choice; only a bare quoted name is rebuilt, so a"b".xml typed in /data
  // gives /data/a"b".xml.
  if (!typed.contains(QLatin1Char('"')) || typed.contains(QLatin1Char('/'))) return chosen;
  return dialog.directory().filePath(typed);
}

class RealFileDialogs : public FileDialogHandler {
 public:
  QStringList Show(const FileDialogRequest& r) override {
    QWidget* parent = DialogOwner();
    // The preset name is joined to the start folder: /data and plan.xml open the dialog at
    // /data/plan.xml. The folder kind passes r.folder instead.
    const QString start = r.fileName.isEmpty() ? r.folder : QDir(r.folder).filePath(r.fileName);
    switch (r.kind) {
      case FileDialogRequest::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(parent, r.title, start, r.filter);
        return path.isEmpty() ? QStringList{} : QStringList{path};
      }
      case FileDialogRequest::OpenFiles:
        return QFileDialog::getOpenFileNames(parent, r.title, start, r.filter);
      case FileDialogRequest::SaveFile: {
        QFileDialog dialog(parent, r.title, start, r.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before replacing a file unless this option is set, so only the false case needs
        // a line.
        if (!r.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return {TypedSaveName(dialog)};
      }
      case FileDialogRequest::Folder: {
        QFileDialog::Options options = QFileDialog::ShowDirsOnly;
        // A read-only dialog has no button for making a folder.
        if (!r.allowNewFolder) options |= QFileDialog::ReadOnly;
        const QString path =
            QFileDialog::getExistingDirectory(r.owner != nullptr ? r.owner : parent, r.title, r.folder, options);
        return path.isEmpty() ? QStringList{} : QStringList{path};
      }
    }
    return {};
  }
};

// The holder is made on first use and stays null until a handler is installed or Ask makes one.
std::unique_ptr<FileDialogHandler>& Handler() {
  static std::unique_ptr<FileDialogHandler> handler;
  return handler;
}

QStringList Ask(FileDialogRequest request) {
  if (!Handler()) Handler() = std::make_unique<RealFileDialogs>();
  return Handler()->Show(request);
}

FileDialogRequest Request(FileDialogRequest::Kind kind, const QString& title, const QString& folder,
                          const QString& filter, const QString& fileName) {
  FileDialogRequest r;
  r.kind = kind;
  r.title = title;
  r.folder = folder;
  r.filter = filter;
  r.fileName = fileName;
  return r;
}

}  // namespace

QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter, const QString& fileName) {
  // value(0) gives an empty string for an empty list, where indexing would be out of range.
  return Ask(Request(FileDialogRequest::OpenFile, title, folder, filter, fileName)).value(0);
}

QStringList GetOpenFileNames(const QString& title, const QString& folder, const QString& filter,
                             const QString& fileName) {
  return Ask(Request(FileDialogRequest::OpenFiles, title, folder, filter, fileName));
}

QString GetSaveFileName(const QString& title, const QString& folder, const QString& filter, const QString& fileName,
                        bool confirmOverwrite) {
  FileDialogRequest r = Request(FileDialogRequest::SaveFile, title, folder, filter, fileName);
  r.confirmOverwrite = confirmOverwrite;
  return Ask(r).value(0);
}

QString GetExistingDirectory(const QString& title, const QString& folder) {
  return Ask(Request(FileDialogRequest::Folder, title, folder, {}, {})).value(0);
}

QString GetExistingDirectory(const QString& title, const QString& folder, QWidget* owner, bool allowNewFolder) {
  FileDialogRequest r = Request(FileDialogRequest::Folder, title, folder, {}, {});
  r.owner = owner;
  r.allowNewFolder = allowNewFolder;
  return Ask(r).value(0);
}

// The previous handler is destroyed here, so a reference that ScriptFileDialogs returned ends with
// it. After a null handler the next request creates the real one again.
void SetFileDialogHandler(std::unique_ptr<FileDialogHandler> handler) {
  Handler() = std::move(handler);
}

QStringList ScriptedFileDialogs::Show(const FileDialogRequest& request) {
  // Recorded before the answer is looked up, so cancelled dialogs appear in shown too.
  shown.append(request);
  if (answers.isEmpty()) return {};
  QStringList answer = answers.takeFirst();
  // Keeps the promise of at most one path for single-choice kinds: a scripted answer of two paths
  // to SaveFile yields just the first.
  if (request.kind != FileDialogRequest::OpenFiles && answer.size() > 1) answer = answer.mid(0, 1);
  return answer;
}

ScriptedFileDialogs& ScriptFileDialogs() {
  auto scripted = std::make_unique<ScriptedFileDialogs>();
  // Taken before the move, which empties the pointer but leaves the object where it is.
  ScriptedFileDialogs& ref = *scripted;
  SetFileDialogHandler(std::move(scripted));
  return ref;
}
