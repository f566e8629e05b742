// The project file workflow as the main window and the bus views use it: the
// values the workflow shares, loading, opening, saving and closing a project,
// the save question, the recent-file list and the enabling of the project
// commands in the menus and on the toolbar.
//
// Everything here runs on the window thread and keeps no state beyond the
// open project (OpenProjectState) and the values of ProjectGlobals().
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

struct ProjectValues {
  // True while a project file is being loaded; New, Open and the recent files
  // do nothing then.
  bool ProjectLoading = false;
  // True while a bus view made by New has no master yet.
  bool EmptyBusViewOpen = false;
  // The chosen file of the last Save As less its last four characters; the
  // start of the next Save As dialog of an untitled project.
  QString LastProjectDir;
  // True while the project's windows are being closed: the bus views ask
  // nothing and remove no master then.
  bool ClosingProject = false;
  // True once a configuration download succeeded in this run (the download
  // window sets it); chooses the status word written after a save.
  bool ConfigDownloaded = false;
};
ProjectValues& ProjectGlobals();
// The values above and the open project as at the program's start.
void ResetProjectGlobalsForTests();

// The text of a failed load or save: the sentence, the project file and the
// engine's reason (its last error text), each on a line of its own.
QString ProjectFileFailureText(const QString& sentence, const QString& path);

// The change test: 1 when the open project differs from its file (or has
// none and holds a master system), 0 when not, the engine's result when that
// is negative. The engine counts a project without any master system as
// unchanged; one whose file holds master systems differs from it all the
// same (every station was deleted).
int32_t ProjectDiffersFromFile();
// The open project as the save questions name it: its file's name, or for a
// project without a file the word the caption shows for it ("Untitled").
QString ProjectNameInQuestions();

// Result codes of AskSaveProject (modes 1, 2, 6 and 7).
enum AskSaveResult : int16_t {
  AskSaveGoOn = 0,
  AskSaveCancelled = 3,
  AskSaveNotSaved = 5,
};
// The question before the open project is replaced, closed or used from its
// file. Modes: 1 and 7 replace (New, Open), 2 and 6 close, 4 offer to save and
// keep the windows, 5 save before use (print, download, monitor). Answers
// 0, 1, 3 or 5 in modes 1, 2, 6, 7 (3: cancelled, windows untouched), and
// 6 unchanged, 4 saved under its file, 0 saved under a new name, 1 cancelled,
// 7 not saved in modes 4 and 5. A save that fails counts as cancelled.
int16_t AskSaveProject(int16_t mode, QWidget* caller);
// One command, one save question: while a scope lives, mode 5 asks the user
// the first time only and answers every later call of the command with what
// the user chose then (monitor mode that downloads first on a checksum
// mismatch asks once, not again before the download). Scopes do not nest.
class SaveQuestionOnce {
 public:
  SaveQuestionOnce();
  ~SaveQuestionOnce();
  SaveQuestionOnce(const SaveQuestionOnce&) = delete;
  SaveQuestionOnce& operator=(const SaveQuestionOnce&) = delete;
};
// Closes every project window and takes every master system out of the
// engine; with -1 also the bus views that have no master system yet. Asks
// nothing. Always answers 0.
int32_t CloseProjectWindows(int16_t flag);
// Takes every master system out of the engine, also one that no view shows.
void RemoveAllMasters();
// Whether the engine holds a master system in any slot.
bool AnyMasterInEngine();
// Loads the open project's file (the path that OpenProjectState::Opening
// gave it; callers pass mode 0): makes the catalog match the project's catalog
// folder, has the engine load it, builds one bus view per master system and
// shows the engine's load notes. 0 loaded (also the answer to a call made
// while a load runs), 1 nothing loaded (no path, or no catalog folder left),
// 2 the file cannot be loaded. The callers tell the open project the outcome.
int16_t OpenLoadedXMLProject(int16_t mode);
// With -1 saves the project under its path (a failed save offers Save As)
// and takes over the engine's path; then moves that path to the top of the
// recent files. With 0 only the recent files move. False only when a save was
// asked for and did not take place.
bool SaveProjectPath(int16_t flag);
// Opens the project file named by a recent-file registry value
// ("RecentFile1" to "RecentFile4"). True when that project is open afterwards
// (also when it was open already); false for an empty entry, a missing file
// or a failed load (the status word then carries the error).
bool OpenExistingProject(const QString& valueName, QWidget* caller);
// The Save command: saves under the project's path, or through SaveProjectAs
// when the project has no path or its file is read-only. True when saved.
bool SaveProject(QWidget* caller);
// The Save As command: asks for a file (read-only files are refused, existing
// ones confirmed) and saves the project there. True when saved. Without a
// calling window (from SaveProjectPath) it only gives the project the chosen
// path, and the caller saves.
bool SaveProjectAs(QWidget* caller);
// A project file the program cannot write counts as read-only, a missing one
// too.
bool IsReadOnlyProjectFile(const QString& path);
// The file filter of a language text in the form "Description|*.xml" as the
// file dialogs take it.
QString DialogFilter(const QString& languageFilter);
// The program's version as the project file records it: "major.minor.revision".
QString ProgramVersionText();

// Whether any bus view that is set up holds a master station; enables the
// project commands of every bus view and of the main window from that.
bool SearchForAnyMaster();
// Switches the bus views' menus and the main toolbar between the offline state
// and monitor mode (online true when monitor mode was just entered).
void ChangeMenuOnline(bool online);

// Moves a project path to the top of "RecentFile1" to "RecentFile4".
void MoveToTopOfRecentFiles(const QString& path);
// The recent-file value that names `path` now (valueName when path is empty).
// The save question before a recent file is opened may save the open project
// under a new name, which then heads the list and moves the other entries
// down (the fourth drops off); the file the user chose is looked up again, and
// put back on top when it dropped off.
QString RecentValueNaming(const QString& path, const QString& valueName);
// Shows the registry values "RecentFile1" to "RecentFile4" as the window's
// entries MenuFileLastFile1 to MenuFileLastFile4 (found by name), with the
// separator MenuFileLine3.
void RefreshRecentFileMenu(QWidget* window);

// The station addresses in use on a master system (the master's among the
// slaves'), in ascending numeric order; empty when it has none or the number
// is not 1 to 16.
QStringList GetPBAdressesSorted(int32_t pbNo);
