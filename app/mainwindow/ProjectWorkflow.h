// The project file workflow as the main window and the bus views use it: the
// values of the open project, the save question, the closing of the project
// windows and the recent-file entries of a window's File menu.
//
// The main window's start-up and shut-down call these. Until the bus view and
// project workflow windows exist, no project window can be open, and the save
// question and the closing act on that state (nothing to ask, nothing to
// close); the workflow completes their bodies here.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

struct ProjectValues {
  // True while a project file is being loaded.
  bool ProjectLoading = false;
  // Full path of the open project file; empty for none.
  QString ProjectPath;
  // True while a bus view made by New has no master yet.
  bool EmptyBusViewOpen = false;
  // Folder of the last project file chosen in a dialog.
  QString LastProjectDir;
  // False while the open project has changes not yet saved.
  bool ProjectSaved = true;
};
ProjectValues& ProjectGlobals();
void ResetProjectGlobalsForTests();

// Result codes of AskSaveProject.
enum AskSaveResult : int16_t {
  AskSaveGoOn = 0,
  AskSaveCancelled = 3,
  AskSaveNotSaved = 5,
};
// The save question before the project is closed (mode 2: shut-down of the
// main window); closes the project windows unless it answers 3.
int16_t AskSaveProject(int16_t mode, QWidget* caller);
// Closes every project window; with -1 also bus views not yet set up.
int32_t CloseProjectWindows(int16_t flag);
// Loads the project in ProjectPath through the engine and opens one bus view
// per master system; 0 when loaded, 1 or 2 when not (the loader has shown why).
int16_t OpenLoadedXMLProject(int16_t mode);
// Saves the project (flag -1) and moves ProjectPath to the top of the recent
// files "RecentFile1" to "RecentFile4"; with 0 only the recent files move.
bool SaveProjectPath(int16_t flag);
// Opens the project file named by a recent-file registry value
// ("RecentFile1" to "RecentFile4") without changing the list's order.
void OpenExistingProject(const QString& valueName, QWidget* caller);
// Saves the open project under its file, or through SaveProjectAs when it has
// none or is read-only.
void SaveProject(QWidget* caller);
// Asks for a file name and saves the project under it; true when saved.
bool SaveProjectAs(QWidget* caller);
// The file filter of a language text in the form "Description|*.xml" as the
// file dialogs take it.
QString DialogFilter(const QString& languageFilter);

// Enables the commands that need a master system (Save, Print, Print preview,
// Download) from whether any open bus view holds one.
bool SearchForAnyMaster();
// Shows the registry values "RecentFile1" to "RecentFile4" as the window's
// entries MenuFileLastFile1 to MenuFileLastFile4 (found by name), with their
// separators MenuFileLine3 and MenuFileLine4.
void RefreshRecentFileMenu(QWidget* window);
