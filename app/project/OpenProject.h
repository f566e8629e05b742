// The open project: its file, how the main window names it, and the folder
// the project dialogs start from. It has one owner, the project workflow:
// only its operations (load, new, close, save, save as, the command line)
// change it, each in one call, and every change is told to the main window,
// which shows it (its caption, the save commands) through its ProjectHost.
//
// Runs on the window thread only.
#pragma once

#include <QString>

// How the main window's caption names the project: however the file came
// (opened, from the recent-file list or the command line, saved under a new
// name), the caption has one form.
enum class ProjectCaption {
  kProgram,   // no project: the program's title alone
  kUntitled,  // a new project that has no file of its own
  kTitled,    // the program's title, " - " and the title (with the read-only mark)
};

class OpenProjectState {
 public:
  OpenProjectState() = default;
  OpenProjectState(const OpenProjectState&) = delete;
  OpenProjectState& operator=(const OpenProjectState&) = delete;

  // ---- What the project is ----

  // Absolute path of the project file (AbsoluteProjectPath); empty for an
  // untitled project and when none is open. After a save it is the path the
  // engine stored the file under.
  const QString& Path() const { return path_; }
  // The name of the project file (its path after the last "/").
  QString FileName() const;
  // How the caption names the project, and the title it shows (the file name
  // less its last four characters, as the project was named).
  ProjectCaption Caption() const { return caption_; }
  const QString& Title() const { return title_; }
  // The project's file lies on disk: the project was loaded from it or saved
  // to it. False for a project whose file is still to be made (one named on
  // the command line) and for a project without a file.
  bool Exists() const { return exists_; }
  // The project's file cannot be written (as the load found it): Save goes
  // through Save As, and the caption marks it.
  bool ReadOnly() const { return readOnly_; }
  // The project's file holds master systems (as it was last loaded or saved).
  bool FileHoldsMasters() const { return fileHoldsMasters_; }
  // The outcome of the last change test: the project differs from its file
  // (or has none, and holds a master system).
  bool Changed() const { return changed_; }
  // The project file that the catalog folder switch has saved and opens again:
  // its load rebuilds the catalog in any case, and no question stands in the
  // way until then. Empty otherwise; the load that opens it again empties it.
  const QString& FileToReopen() const { return fileToReopen_; }
  // The default project folder, where the project dialogs start while no
  // project file was chosen in this run.
  const QString& SaveFolder() const { return saveFolder_; }

  // ---- The operations that change it ----

  // The program starts: no project, the dialogs start in `saveFolder`.
  void Started(const QString& saveFolder);
  // A project file is about to be loaded: the project takes its path; the
  // caption names it once it has loaded (Opened).
  void Opening(const QString& path);
  // The load found the file writable or not.
  void LoadStarted(bool readOnly);
  // The engine has loaded the file, with master systems or without.
  void Loaded(bool holdsMasters);
  // The load of the file has run, whatever its outcome: the file to open
  // again has been opened.
  void LoadEnded();
  // The file has loaded; the caption names it in the given form.
  void Opened(ProjectCaption caption);
  // The file could not be opened or loaded: no project file is open.
  void OpenFailed();
  // The project was closed: nothing of it is left.
  void Closed();
  // File > New made a bus view: a new project without a file, or, when the
  // view joins an unchanged open project, that project as it is.
  void Created(bool joinsOpenProject);
  // The command line named a project file that does not exist yet: a new
  // project that Save writes there (its folder made first).
  void NamedOnCommandLine(const QString& path);
  // Save As chose another file: the project takes its path before it is saved
  // there (a failed save gives the former path back through this too).
  void Renaming(const QString& path);
  // The engine saved the project, with master systems or without;
  // `storedPath` is where (empty: under its path).
  void Saved(const QString& storedPath, bool holdsMasters);
  // Save As has saved the project under its new name: the file can be
  // written, and the caption names it.
  void SavedAs();
  // A change test found the project changed or not.
  void ChangeTested(bool changed);
  // The catalog folder switch saved the project to `path` and opens it again
  // (empty: the switch opens nothing again).
  void ReopenAfterCatalogSwitch(const QString& path);

 private:
  // The project takes a file (or none) that is yet to be found out about.
  void TakeFile(const QString& path);
  // Tells the main window.
  void Tell();

  QString path_;
  ProjectCaption caption_ = ProjectCaption::kProgram;
  QString title_;
  bool exists_ = false;
  bool readOnly_ = false;
  bool fileHoldsMasters_ = false;
  bool changed_ = false;
  QString fileToReopen_;
  QString saveFolder_;
};

// The program's one open project.
OpenProjectState& TheOpenProject();

// A project file as the program names it: by its absolute path, cleaned of
// "." and "..", whatever the user typed. A path relative to the folder the
// program started in would name another file, or none, in the next run that
// reads it from the recent-file list. Empty stays empty.
QString AbsoluteProjectPath(const QString& path);
