// The main window's File menu: New, opening a project file by path and the
// loading steps they share.
#include "mainwindow/MainWindowFileMenu.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "mainwindow/BusViewSeam.h"
#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

void MainWindowFileMenu::MenuFileNew_Click() {
  ProjectValues& project = ProjectGlobals();
  if (project.ProjectLoading) return;

  enum class Case { OnlyMain, BesideOneUnchanged, Other } newCase;
  const int loaded = WindowRegistry::Instance().Count();
  int32_t changed = -1;
  if (loaded > 1) changed = ProjectDiffersFromFile();
  if (loaded <= 1) {
    newCase = Case::OnlyMain;
    main_.ZaehlerPBNo = 1;
  } else if (loaded == 2 && changed == 0) {
    newCase = Case::BesideOneUnchanged;
    main_.ZaehlerPBNo = static_cast<int16_t>(main_.ZaehlerPBNo + 1);
  } else {
    newCase = Case::Other;
    if (AskSaveProject(1, &main_) == AskSaveCancelled) return;
    main_.ZaehlerPBNo = 1;
  }
  // Window updates are held back while the project's windows change, once
  // the questions are answered: the window draws where their boxes were.
  const BusyWindow busy(&main_);

  // A new master system beside an unchanged project joins that project, and
  // Save writes it to the project's file: the caption keeps naming that file.
  // Any other New starts a project that has no file.
  TheOpenProject().Created(newCase == Case::BesideOneUnchanged);

  QWidget* view = MakeBusView(*&main_);
  auto* busView = dynamic_cast<BusViewWindow*>(view);
  if (view != nullptr && busView != nullptr) {
    main_.bvf = view;
    view->setWindowTitle(busView->StrBusView() + QLatin1Char(' ') + QString::number(main_.ZaehlerPBNo));
    busView->SetPBNo(main_.ZaehlerPBNo);
    view->setProperty("Tag", QString::number(main_.ZaehlerPBNo));
    // The view brings its own size; its frame adds the title bar and border
    // (the frame has no size of its own from a view without a layout).
    const QSize wanted = view->size();
    QMdiSubWindow* frame = main_.MdiArea->addSubWindow(view);
    busView->ShowNewViewParts();
    if (auto* host = dynamic_cast<LanguageMenuHost*>(view)) Change_Actual_Language(*host);
    // The view kept itself out of sight until it was named.
    view->show();
    frame->show();
    // The view keeps its size where the area holds it, and shrinks (its own
    // scroll bars take over) where the area is smaller.
    FitMdiFrame(frame, wanted, QPoint(0, 0));
    project.EmptyBusViewOpen = true;
    if (newCase == Case::OnlyMain) busView->SetMonitorCommandEnabled(false);
  }
  if (newCase != Case::Other) main_.SetProjectButtonsEnabled(false);
  WriteStatus(StatusEvent::ProjectOpened);
  SearchForAnyMaster();
}

void MainWindowFileMenu::MenuFileOpen_Click() {
  ProjectValues& project = ProjectGlobals();
  if (project.ProjectLoading) return;
  if (AskSaveProject(7, &main_) == AskSaveCancelled) return;
  const QString folder = project.LastProjectDir.isEmpty() ? TheOpenProject().SaveFolder() : project.LastProjectDir;
  const QString chosen =
      GetOpenFileName(LngText("/OpenProject"), folder, DialogFilter(LngText("/XMLFiles")), QStringLiteral("*.xml"));
  // A cancelled dialog leaves the project that the question closed closed.
  if (chosen.isEmpty()) return;
  CloseProjectWindows(-1);
  project.EmptyBusViewOpen = false;
  TheOpenProject().Opening(chosen);
  project.LastProjectDir = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
  LoadChosenFile(QFileInfo(chosen).fileName());
}

void MainWindowFileMenu::MenuFileLastFile_Click(int n) {
  ProjectValues& project = ProjectGlobals();
  if (project.ProjectLoading) return;
  const QString valueName = QStringLiteral("RecentFile%1").arg(n);
  if (WindowRegistry::Instance().Count() <= 1) {
    main_.OpenProject = true;
    // A failed open keeps the error status it wrote.
    if (OpenExistingProject(valueName, &main_)) WriteStatus(StatusEvent::ProjectOpened);
    return;
  }
  // The question may save the open project under a new name, which moves the
  // list: the chosen file is looked up again afterwards.
  const QString chosen = ReadRegistryKey(valueName, RegText).toString();
  const int16_t mode = TheOpenProject().Path().isEmpty() ? 4 : 1;
  int16_t answer = AskSaveProject(mode, &main_);
  if (mode == 4 && answer == 1) return;
  // Mode 4's 0: the untitled project was just saved under a new name. Its
  // views go as well, before the chosen file brings master systems that may
  // carry the same numbers.
  const bool closeFirst = mode == 4 && (answer == 0 || answer == 4);
  if (closeFirst || answer == 6 || answer == 7 || answer == 1) {
    CloseProjectWindows(-1);
    answer = 0;
  }
  if (answer == 0 || answer == 5) {
    main_.OpenProject = true;
    // A failed open keeps the error status it wrote.
    if (OpenExistingProject(RecentValueNaming(chosen, valueName), &main_)) WriteStatus(StatusEvent::ProjectOpened);
  }
}

void MainWindowFileMenu::MenuFileSave_Click() {
  SaveProject(&main_);
}

void MainWindowFileMenu::MenuFileSaveAs_Click() {
  SaveProjectAs(&main_);
}

void MainWindowFileMenu::OpenProjectWithPath(const QString& path) {
  if (AskSaveProject(7, &main_) == AskSaveCancelled) return;
  TheOpenProject().Opening(path);
  LoadChosenFile(QFileInfo(path).fileName());
}

void MainWindowFileMenu::LoadChosenFile(const QString& fileName) {
  ProjectValues& project = ProjectGlobals();
  OpenProjectState& open = TheOpenProject();
  if (!fileName.toUpper().contains(QLatin1String(".XML"))) {
    project.ProjectLoading = false;
    open.OpenFailed();
    const QString cr = QString(QChar(13));
    MsgBox(fileName + cr + cr + LngText("/Error/ErrNoXMLFile") + QLatin1Char(' '), MsgCritical,
           LngText("/Error/ErrLoadProjectFile"));
    WriteStatus(StatusEvent::OpenFailed);
    return;
  }
  main_.OpenProject = true;
  if (OpenLoadedXMLProject(0) != 0) {
    project.ProjectLoading = false;
    open.OpenFailed();
    WriteStatus(StatusEvent::OpenFailed);
    return;
  }
  // The caption names the project, marked when its file is read-only.
  open.Opened(ProjectCaption::kTitled);
  SaveProjectPath(0);
  RefreshRecentFileMenu(&main_);
  WriteStatus(StatusEvent::ProjectOpened);
}
