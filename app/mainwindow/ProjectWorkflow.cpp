/*
 * Keeps one set of project values for the whole program and runs opening, saving and the
 * recent-file list on it. Opening and saving under a new name both put the path into ProjectPath
 * first, because the helpers they call read it from there, and take it out again when the helper
 * fails. The recent files live in four registry values; a window's File menu is filled from these,
 * so the refresh has to follow the write. Outcomes reach the user through message boxes and
 * WriteStatus.
 */
#include "mainwindow/ProjectWorkflow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

// The values are made on the first call and handed out by reference, so a change made through one
// caller's reference is seen at once by the others.
ProjectValues& ProjectGlobals() {
  static ProjectValues values;
  return values;
}

void ResetProjectGlobalsForTests() {
  ProjectGlobals() = ProjectValues{};
}

// The answer is AskSaveGoOn on every path, whatever the mode, so a caller's branches for the other
// two codes are not taken.
int16_t AskSaveProject(int16_t mode, QWidget* caller) {
  (void)caller;
  (void)mode;
  // No project window can be open yet: nothing to ask; the project is closed.
  CloseProjectWindows(-1);
  ProjectGlobals().ProjectPath.clear();
  return AskSaveGoOn;
}

// Forgets the project path and puts the bare program title back, which removes the file name
// OpenExistingProject added to the caption. The result is 0 in every case.
int32_t CloseProjectWindows(int16_t flag) {
  (void)flag;
  ProjectGlobals().ProjectPath.clear();
  if (TreLLAN* main = TreLLAN::Instance()) main->setWindowTitle(Globals().AppTitle);
  return 0;
}

int16_t OpenLoadedXMLProject(int16_t mode) {
  (void)mode;
  ProjectValues& project = ProjectGlobals();
  // The flag works once: a call that finds it set clears it and reports success without a message,
  // and the next call takes the failure path below unless the flag was set again.
  if (project.ProjectLoading) {
    project.ProjectLoading = false;
    return 0;
  }
  // Opening a project builds its bus views; until they can be built the
  // project is not opened, and the user is told so by the loader's message.
  const auto text = Lng(QStringLiteral("/Error/ErrFailedToOpen"));
  const auto title = Lng(QStringLiteral("/Error/ErrLoadProjectFile"));
  if (text && title) MsgBox(*text + QLatin1Char(' ') + project.ProjectPath, MsgCritical, *title);
  project.ProjectLoading = false;
  return 1;
}

// With -1 the file is written first and the recent list follows only if that worked; with another
// flag just the list moves. An empty path gives false either way.
bool SaveProjectPath(int16_t flag) {
  const QString path = ProjectGlobals().ProjectPath;
  if (flag == -1 && !path.isEmpty()) {
    const TreLLAN* main = TreLLAN::Instance();
    // The engine takes path, catalog folder and program version as one text with @ between them.
    // Without a main window the middle part is empty, but both separators stay.
    const QString text = path + QLatin1Char('@') + (main ? main->GSDPath : QString()) + QLatin1Char('@') +
                         QCoreApplication::applicationVersion();
    if (PbCore::Instance().PBCORE_SaveXML(text) < 0) {
      if (const auto message = Lng(QStringLiteral("/Error/ErrFailtToSave"))) MsgBox(*message, MsgCritical);
      return false;
    }
  }
  if (path.isEmpty()) return false;
  QStringList recent;
  for (int n = 1; n <= 4; ++n) recent << ReadRegistryKey(QStringLiteral("RecentFile%1").arg(n), RegText).toString();
  // The path is already on top, so the registry is not written.
  if (recent[0] == path) return true;
  qsizetype at = recent.indexOf(path);
  // A path not in the list pushes out the oldest entry. From A, B, C, D, opening E gives E, A, B,
  // C, while opening C gives C, A, B, D. One entry goes and one comes, so the list keeps its four
  // places.
  if (at < 0) at = 3;
  recent.removeAt(at);
  recent.prepend(path);
  bool written = true;
  // The write stands left of &&, so the remaining values are still written after one has failed; a
  // single failure makes the result false.
  for (int n = 1; n <= 4; ++n)
    written = WriteRegistryKey(QStringLiteral("RecentFile%1").arg(n), recent[n - 1], RegText) && written;
  return written;
}

void OpenExistingProject(const QString& valueName, QWidget* caller) {
  ProjectValues& project = ProjectGlobals();
  TreLLAN* main = TreLLAN::Instance();
  if (main) {
    for (int position : {3, 5, 6, 8, 9}) {
      if (QAction* button = main->ToolbarButton(position)) button->setEnabled(true);
    }
  }
  const QString value = ReadRegistryKey(valueName, RegText).toString();
  // The file is the one already open, so it is not loaded a second time.
  if (value == project.ProjectPath) {
    WriteStatus(StatusEvent::ProjectOpened);
    return;
  }
  // The path is set before the checks because the message and OpenLoadedXMLProject read it. Both
  // failure branches clear it, so a failed opening leaves no project path rather than the former
  // one.
  project.ProjectPath = value;
  if (!QFileInfo(value).isFile()) {
    MsgBox(
        project.ProjectPath + QLatin1Char(' ') + Lng(QStringLiteral("/Error/ErrFileExistNoMore")).value_or(QString()),
        MsgExclamation, Lng(QStringLiteral("/Error/ErrorGeneral")).value_or(QString()));
    project.ProjectPath.clear();
    WriteStatus(StatusEvent::OpenFailed);
    RefreshRecentFileMenu(caller);
    project.EmptyBusViewOpen = false;
    WriteStatus(StatusEvent::ProjectOpened);
    return;
  }
  if (OpenLoadedXMLProject(0) != 0) {
    project.ProjectPath.clear();
    WriteStatus(StatusEvent::OpenFailed);
    return;
  }
  if (main) {
    const QString name = QFileInfo(value).fileName();
    // Cuts the last four characters, a dot and a three-letter extension: "Plant.xml" has 9, so the
    // first 5 remain and the caption ends in "Plant".
    QString caption = Globals().AppTitle + QStringLiteral(" - ") + name.left(name.size() - 4);
    if (main->ProjectIsReadOnly) caption += QLatin1Char(' ') + Lng(QStringLiteral("/ReadOnly")).value_or(QString());
    main->setWindowTitle(caption);
  }
  RefreshRecentFileMenu(caller);
  project.EmptyBusViewOpen = false;
  WriteStatus(StatusEvent::ProjectOpened);
}

void SaveProject(QWidget* caller) {
  ProjectValues& project = ProjectGlobals();
  const TreLLAN* main = TreLLAN::Instance();
  if (project.ProjectPath.isEmpty() || (main && main->ProjectIsReadOnly)) {
    SaveProjectAs(caller);
    return;
  }
  const QString folder = QFileInfo(project.ProjectPath).absolutePath();
  // mkpath also succeeds when the folder exists, so this matters when the folder has gone since
  // the project was opened.
  if (!QDir().mkpath(folder)) {
    if (const auto text = Lng(QStringLiteral("/ProjectPathCreation"))) MsgBox(*text, MsgCritical);
    return;
  }
  // ProjectSaved turns true only after this step succeeds; on failure it keeps its value, the menu
  // is not refreshed and no status is written.
  if (!SaveProjectPath(-1)) return;
  project.ProjectSaved = true;
  RefreshRecentFileMenu(caller);
  WriteStatus(StatusEvent::SavedNotDownloaded);
}

bool SaveProjectAs(QWidget* caller) {
  ProjectValues& project = ProjectGlobals();
  const TreLLAN* main = TreLLAN::Instance();
  QString folder = project.LastProjectDir;
  if (folder.isEmpty() && main) folder = main->DefaultSavePath;
  const QString chosen = GetSaveFileName(Lng(QStringLiteral("/SaveProjectAS")).value_or(QString()), folder,
                                         DialogFilter(Lng(QStringLiteral("/XMLFiles")).value_or(QString())));
  if (chosen.isEmpty()) return false;
  // The former path is kept so that a failed save leaves the project under its old file.
  // LastProjectDir is not put back, so the next dialog starts in the folder just chosen.
  const QString previous = project.ProjectPath;
  project.ProjectPath = chosen;
  project.LastProjectDir = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
  if (!SaveProjectPath(-1)) {
    project.ProjectPath = previous;
    return false;
  }
  project.ProjectSaved = true;
  RefreshRecentFileMenu(caller);
  WriteStatus(StatusEvent::SavedNotDownloaded);
  return true;
}

// Turns pairs of description and patterns into Qt's form: "XML files|*.xml;*.gsd" becomes "XML
// files (*.xml *.gsd)", and several pairs are joined with two semicolons. A last part without a
// partner is dropped, so an empty text gives an empty filter.
QString DialogFilter(const QString& languageFilter) {
  const QStringList parts = languageFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the brackets, so a description that already has brackets is taken
    // as it is and gets no second pair.
    filters << (parts[i].contains(QLatin1Char('(')) ? parts[i]
                                                    : parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

bool SearchForAnyMaster() {
  bool any = false;
  for (QWidget* window : WindowRegistry::Instance().Windows()) {
    // The registry also lists windows that are no bus views, the main window among them; the cast
    // gives null for these and they are passed over.
    if (const auto* view = dynamic_cast<const BusViewWindow*>(window); view && view->HoldsMaster()) any = true;
  }
  if (TreLLAN* main = TreLLAN::Instance()) {
    for (int position : {3, 5, 6, 8}) {
      if (QAction* button = main->ToolbarButton(position)) button->setEnabled(any);
    }
    main->MenuFileOpenNewGSDPath->setEnabled(true);
  }
  return any;
}

void RefreshRecentFileMenu(QWidget* window) {
  if (window == nullptr) return;
  // Entries are looked up by object name among the window's children, so each window needs its own
  // actions with these names. A missing one is skipped.
  auto entry = [window](const QString& name) { return window->findChild<QAction*>(name); };
  const bool hideAll = Globals().OemVariant == 1;
  bool any = false;
  for (int n = 1; n <= 4; ++n) {
    QAction* item = entry(QStringLiteral("MenuFileLastFile%1").arg(n));
    if (item == nullptr) continue;
    const QString value = ReadRegistryKey(QStringLiteral("RecentFile%1").arg(n), RegText).toString();
    if (!value.isEmpty()) item->setText(value);
    // An empty value hides the entry and leaves its old text; OEM variant 1 hides all four. The
    // separators below show when at least one entry does.
    const bool shown = !hideAll && !value.isEmpty();
    item->setVisible(shown);
    any = any || shown;
  }
  for (const char* line : {"MenuFileLine3", "MenuFileLine4"}) {
    if (QAction* separator = entry(QString::fromLatin1(line))) separator->setVisible(any);
  }
}
