// The bus view's File menu: new project, open, save, save as, the catalog
// folder, the recent files and exit. Each command wraps the project file
// workflow; what it decides itself is the mode of the save question, which
// windows it makes or closes, and the captions and status it leaves behind.
//
// New, Open, the recent files and Exit may close the very view whose menu ran
// them; the view is deleted only once the command has returned, and what the
// command needs of it afterwards is read before.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "busview/BusViewForm.h"
#include "busview/BusViewMenus.h"
#include "busview/StationEngine.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/HelpSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/CutStationSeam.h"
#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectWorkflow.h"
#include "report/PrintPreview.h"
#include "report/PrintProjectData.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

QString FileTitle(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Views that never got their caption have no place once a project is open.
void UnloadBlankViews() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    if (IsBlankBusView(windows[i])) UnloadWindow(windows[i]);
  }
}

// Loads the chosen project file; false when it is no project file or the
// load failed (the status word then says so).
bool LoadChosenProject(const QString& chosen, const QPointer<BusViewForm>& view) {
  ProjectValues& project = ProjectGlobals();
  OpenProjectState& open = TheOpenProject();
  TreLLAN* main = TreLLAN::Instance();
  CloseProjectWindows(-1);
  project.EmptyBusViewOpen = false;
  open.Opening(chosen);
  const QString fileTitle = FileTitle(chosen);
  if (!fileTitle.toUpper().contains(QLatin1String(".XML"))) {
    project.ProjectLoading = false;
    open.OpenFailed();
    const QChar cr(13);
    MsgBox(fileTitle + cr + cr + LngText("/Error/ErrNoXMLFile") + QLatin1Char(' '), MsgCritical,
           LngText("/Error/ErrLoadProjectFile"));
    WriteStatus(StatusEvent::OpenFailed);
    return false;
  }
  if (OpenLoadedXMLProject(0) != 0) {
    project.ProjectLoading = false;
    open.OpenFailed();
    WriteStatus(StatusEvent::OpenFailed);
    return false;
  }
  // The main window's caption names the project, marked when read-only.
  open.Opened(ProjectCaption::kTitled);
  project.LastProjectDir = chosen.left(chosen.size() - fileTitle.size());
  SaveProjectPath(0);
  if (view) RefreshRecentFileMenu(view);
  if (main) RefreshRecentFileMenu(main);
  WriteStatus(StatusEvent::ProjectOpened);
  return true;
}

}  // namespace

namespace BusViewMenus {

int16_t CountOpenWindows() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  int count = static_cast<int>(windows.size()) - 1;
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    if (IsBlankBusView(windows[i])) --count;
  }
  return static_cast<int16_t>(count);
}

int32_t ProjectChanged() {
  int32_t changed = 0;
  {
    WaitCursor wait;
    changed = ProjectDiffersFromFile();
  }
  TheOpenProject().ChangeTested(changed > 0);
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  return changed;
}

int AskCloseProject(const QString& fileName, const char* secondKey, int style) {
  return MsgBox(LngText("/Question/CloseProject") + QStringLiteral(": ") + fileName + QChar(13) + LngText(secondKey),
                style, Globals().AppTitle);
}

void MenuFile_Click(BusViewForm& view, BusViewParts& parts) {
  view.HideModuleCatalog();
  parts.OpenChildCount = CountOpenWindows();
  // A save through the main window's toolbar or from another view moves the
  // list without touching this menu, and an entry opens what the list holds
  // now: its caption must show that file.
  RefreshRecentFileMenu(&view);
}

void MenuFileNewProject_Click(BusViewForm& view) {
  ProjectValues& project = ProjectGlobals();
  TreLLAN* main = TreLLAN::Instance();
  if (project.ProjectLoading || main == nullptr) return;
  const QString title = view.StrBusView();
  if (AskSaveProject(1, &view) == AskSaveCancelled) return;

  main->ZaehlerPBNo = 1;
  QWidget* created = MakeBusView(*main);
  if (auto* busView = dynamic_cast<BusViewWindow*>(created)) {
    main->bvf = created;
    created->setWindowTitle(title + QLatin1Char(' ') + QString::number(main->ZaehlerPBNo));
    busView->SetPBNo(main->ZaehlerPBNo);
    created->setProperty("Tag", QString::number(main->ZaehlerPBNo));
    // The view brings its own size; its frame adds the title bar and border.
    const QSize wanted = created->size();
    QMdiSubWindow* frame = main->MdiArea->addSubWindow(created);
    busView->ShowNewViewParts();
    if (auto* host = dynamic_cast<LanguageMenuHost*>(created)) Change_Actual_Language(*host);
    // The view kept itself out of sight until it was named.
    created->show();
    frame->show();
    FitMdiFrame(frame, wanted, QPoint(0, 0));
    // The new view has no master yet: a new master system waits for it.
    project.EmptyBusViewOpen = true;
  }
  // A new project without a file; the main window captions it as untitled.
  TheOpenProject().Created(false);
  SearchForAnyMaster();
  WriteStatus(StatusEvent::ProjectOpened);
}

void MenuFileOpenProject_Click(BusViewForm& view) {
  ProjectValues& project = ProjectGlobals();
  TreLLAN* main = TreLLAN::Instance();
  if (project.ProjectLoading || main == nullptr) return;
  const QPointer<BusViewForm> self(&view);
  if (AskSaveProject(7, &view) == AskSaveCancelled) return;

  const QString folder = project.LastProjectDir.isEmpty() ? TheOpenProject().SaveFolder() : project.LastProjectDir;
  const QString chosen =
      GetOpenFileName(LngText("/OpenProject"), folder, DialogFilter(LngText("/XMLFiles")), QStringLiteral("*.xml"));
  // A cancelled dialog leaves the project that the question closed closed.
  if (!chosen.isEmpty()) LoadChosenProject(chosen, self);
  UnloadBlankViews();
  SearchForAnyMaster();
}

void MenuFileSave_Click(BusViewForm& view) {
  WaitCursor wait;
  SaveProject(&view);
}

void MenuFileSaveAs_Click(BusViewForm& view) {
  SaveProjectAs(&view);
}

namespace {

// The report describes the project as its file holds it: a changed project
// is offered for saving, a project without a file must be saved first.
void PrintReport(BusViewForm& view, bool print) {
  // Cancel (or a save that did not take place) ends the command: the report
  // would show the file as it was, not the project on the screen.
  if (AskSaveProject(5, &view) == 1) return;
  if (TheOpenProject().Path().isEmpty()) {
    const int answer = MsgBox(LngText("/Question/PrintNoProjectFile"), MsgYesNo | MsgQuestion,
                              LngText(print ? "/Question/PrintProject" : "/Question/PrintPreviewProject"));
    if (print) WriteStatus(StatusEvent::Edited);
    if (answer != MsgAnsYes) return;
    MenuFileSave_Click(view);
  }
  // The window answers at once: the report is written while its pages show.
  PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), print);
}

}  // namespace

void MenuFilePrint_Click(BusViewForm& view) {
  PrintReport(view, true);
}

void MenuFilePrintPreview_Click(BusViewForm& view) {
  PrintReport(view, false);
}

void MenuFileOpenNewGSDPath_Click(BusViewForm&) {
  if (TreLLAN* main = TreLLAN::Instance()) main->MenuFileOpenNewGSDPath_Click();
}

void MenuFileLastFile_Click(BusViewForm& view, BusViewParts& parts, int n) {
  ProjectValues& project = ProjectGlobals();
  if (project.ProjectLoading || n < 1 || n > 4) return;
  const QString valueName = QStringLiteral("RecentFile%1").arg(n);
  const QString chosen = ReadRegistryKey(valueName, RegText).toString();
  parts.OpenChildCount = CountOpenWindows();

  int16_t answer = 0;
  bool closeFirst = false;
  const QString& openPath = TheOpenProject().Path();
  if (parts.OpenChildCount >= 1) {
    if (openPath.isEmpty()) {
      answer = AskSaveProject(4, &view);
      if (answer == 1) return;
      // Saved under a new name: its views go as well, before the chosen file
      // brings master systems that may carry the same numbers.
      closeFirst = answer == 0;
    } else {
      // Entry 1 naming the open project reloads it from its file.
      const bool reopen = n == 1 && openPath == ReadRegistryKey(QStringLiteral("RecentFile1"), RegText);
      answer = AskSaveProject(reopen ? 6 : 1, &view);
    }
  }
  if (closeFirst || answer == 6 || answer == 7 || answer == 1) {
    CloseProjectWindows(-1);
    answer = 0;
  }
  if (answer != 0 && answer != 5) return;
  // A failed open keeps the error status it wrote.
  if (OpenExistingProject(RecentValueNaming(chosen, valueName), &view)) WriteStatus(StatusEvent::ProjectOpened);
}

void MenuFileExit_Click(BusViewForm& view) {
  const OpenProjectState& project = TheOpenProject();
  TreLLAN* main = TreLLAN::Instance();
  const QString fileName = ProjectNameInQuestions();

  CloseHelpWindows();

  if (main && main->MonitorModify) {
    const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
      if (auto* busView = dynamic_cast<BusViewWindow*>(windows[i]); busView && busView->IsOnline())
        busView->MenuTargetSystemMonitor_Click();
    }
  }

  // A station cut and not pasted would be lost unseen: named first, once.
  const CutStationQuestionOnce cutQuestion;
  if (!SettleWaitingCutStation()) return;
  if (ProjectChanged() > 0) {
    const int answer = AskCloseProject(fileName, "/Question/SaveChangedProject", MsgYesNoCancel | MsgQuestion);
    if (answer == MsgAnsCancel) return;
    if (answer == MsgAnsYes) {
      // A save that did not take place (the name dialog cancelled, the file
      // not written) keeps the program running with the project open.
      const bool saved = project.Path().isEmpty() ? SaveProjectAs(&view) : SaveProject(&view);
      if (!saved) return;
    }
  }

  CloseProjectWindows(-1);
  // The main window's own shut-down unloads every other window and ends the
  // program.
  if (main) main->close();
}

}  // namespace BusViewMenus
