#include "project/OpenProject.h"

#include <QDir>
#include <QFileInfo>

#include "project/ProjectHost.h"

namespace {

ProjectHost*& Host() {
  static ProjectHost* host = nullptr;
  return host;
}

QString FileNameOf(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The project title: the file name less its extension's four characters.
QString TitleOf(const QString& path) {
  const QString name = FileNameOf(path);
  return name.left(name.size() - 4);
}

}  // namespace

void SetProjectHost(ProjectHost* host) {
  Host() = host;
}

ProjectHost* TheProjectHost() {
  return Host();
}

OpenProjectState& TheOpenProject() {
  static OpenProjectState project;
  return project;
}

QString AbsoluteProjectPath(const QString& path) {
  if (path.isEmpty()) return path;
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString OpenProjectState::FileName() const {
  return FileNameOf(path_);
}

void OpenProjectState::Tell() {
  if (ProjectHost* host = Host()) host->ShowOpenProject(*this);
}

void OpenProjectState::TakeFile(const QString& path) {
  path_ = AbsoluteProjectPath(path);
  // Whether the file exists, can be written and holds master systems is for
  // the load or the save to find.
  exists_ = false;
  readOnly_ = false;
  fileHoldsMasters_ = false;
  changed_ = false;
}

void OpenProjectState::Started(const QString& saveFolder) {
  saveFolder_ = saveFolder;
  fileToReopen_.clear();
  Closed();
}

void OpenProjectState::Opening(const QString& path) {
  TakeFile(path);
  Tell();
}

void OpenProjectState::LoadStarted(bool readOnly) {
  readOnly_ = readOnly;
  Tell();
}

void OpenProjectState::Loaded(bool holdsMasters) {
  exists_ = true;
  fileHoldsMasters_ = holdsMasters;
}

void OpenProjectState::LoadEnded() {
  fileToReopen_.clear();
}

void OpenProjectState::Opened(ProjectCaption caption) {
  caption_ = caption;
  title_ = TitleOf(path_);
  Tell();
}

void OpenProjectState::OpenFailed() {
  // The caption stays as the closing of the former project left it.
  TakeFile(QString());
  Tell();
}

void OpenProjectState::Closed() {
  TakeFile(QString());
  caption_ = ProjectCaption::kProgram;
  title_.clear();
  // The file to open again outlasts the close that comes before its load.
  Tell();
}

void OpenProjectState::Created(bool joinsOpenProject) {
  if (joinsOpenProject && !path_.isEmpty()) {
    // The new master system belongs to the project of that file, which Save
    // writes: the caption keeps naming it.
    Tell();
    return;
  }
  if (!joinsOpenProject) {
    TakeFile(QString());
    fileToReopen_.clear();
  }
  caption_ = ProjectCaption::kUntitled;
  title_.clear();
  Tell();
}

void OpenProjectState::NamedOnCommandLine(const QString& path) {
  TakeFile(path);
  caption_ = ProjectCaption::kTitled;
  title_ = TitleOf(path_);
  Tell();
}

void OpenProjectState::Renaming(const QString& path) {
  path_ = AbsoluteProjectPath(path);
  Tell();
}

void OpenProjectState::Saved(const QString& storedPath, bool holdsMasters) {
  if (!storedPath.isEmpty()) path_ = AbsoluteProjectPath(storedPath);
  exists_ = true;
  fileHoldsMasters_ = holdsMasters;
  // The outcome of the last change test stands until the next test.
  Tell();
}

void OpenProjectState::SavedAs() {
  readOnly_ = false;
  caption_ = ProjectCaption::kTitled;
  title_ = TitleOf(path_);
  Tell();
}

void OpenProjectState::ChangeTested(bool changed) {
  changed_ = changed;
}

void OpenProjectState::ReopenAfterCatalogSwitch(const QString& path) {
  fileToReopen_ = path;
}
