#include "mainwindow/MainWindowProject.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/TrellanXml.h"

namespace {

// The project's title with the mark of a file that cannot be written.
QString MarkedTitle(const QString& title, bool readOnly) {
  return readOnly ? title + QLatin1Char(' ') + LngText("/ReadOnly") : title;
}

}  // namespace

QString ProjectCaptionText(const QString& title) {
  // The program's title keeps a blank at its end.
  return Globals().AppTitle.trimmed() + QStringLiteral(" - ") + title;
}

QString OpenedProjectTitle(const QString& fileName, bool readOnly) {
  return ProjectCaptionText(MarkedTitle(fileName.left(fileName.size() - 4), readOnly));
}

MainWindowProject::MainWindowProject(TreLLAN& main) : main_(main) {
  SetProjectHost(this);
}

MainWindowProject::~MainWindowProject() {
  if (TheProjectHost() == this) SetProjectHost(nullptr);
}

QString MainWindowProject::Caption(const OpenProjectState& project) const {
  const QString& program = Globals().AppTitle;
  switch (project.Caption()) {
    case ProjectCaption::kProgram:
      return program;
    case ProjectCaption::kUntitled:
      return main_.StrTrellanUntitled;
    case ProjectCaption::kTitled:
      return ProjectCaptionText(MarkedTitle(project.Title(), project.ReadOnly()));
  }
  return program;
}

QWidget& MainWindowProject::Window() {
  return main_;
}

QWidget* MainWindowProject::ActiveChildWindow() const {
  const QMdiSubWindow* active = main_.MdiArea ? main_.MdiArea->activeSubWindow() : nullptr;
  return active ? active->widget() : nullptr;
}

QString MainWindowProject::CatalogFolder() const {
  return main_.GSDPath;
}

void MainWindowProject::SetCatalogFolder(const QString& folder) {
  main_.GSDPath = folder;
}

void MainWindowProject::SetPictureFolder(const QString& folder) {
  main_.TrellanBitmapPath = folder;
}

void MainWindowProject::ShowCatalogFolderLabel() {
  main_.ShowCatalogFolderLabel();
}

QWidget* MainWindowProject::CatalogTree() {
  return main_.GSDTreeView;
}

bool MainWindowProject::InitializeTreeView(const QString& folder) {
  return main_.InitializeTreeView(folder);
}

void MainWindowProject::SwitchCatalogFolderForProject() {
  // The switch knows by this flag that a project waits for the folder; it
  // holds only while the switch runs.
  main_.ExistingGSDPath = 1;
  main_.MenuFileOpenNewGSDPath_Click();
  main_.ExistingGSDPath = 0;
}

void MainWindowProject::ProjectFileLoaded() {
  main_.OpenProject = true;
}

void MainWindowProject::RedrawAfterLoad() {
  main_.update();
  if (main_.MdiArea == nullptr) return;
  main_.MdiArea->viewport()->update();
  for (QMdiSubWindow* frame : main_.MdiArea->subWindowList()) {
    frame->update();
    if (QWidget* view = frame->widget()) view->update();
  }
}

void MainWindowProject::SetProjectButtonsEnabled(bool enabled) {
  main_.SetProjectButtonsEnabled(enabled);
}

bool MainWindowProject::SaveButtonEnabled() const {
  const QAction* save = main_.ToolbarButton(3);
  return save != nullptr && save->isEnabled();
}

void MainWindowProject::ShowOpenProject(const OpenProjectState& project) {
  main_.setWindowTitle(Caption(project));
  // A file that cannot be written disables the views' Save; the commands
  // follow as soon as the project's file changes. Monitor mode keeps the
  // commands it has set until it ends.
  if (project.ReadOnly() == shownReadOnly_ || main_.MonitorModify) return;
  shownReadOnly_ = project.ReadOnly();
  SearchForAnyMaster();
}
