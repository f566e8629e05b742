// The main window's close request, the unloading of the other windows and
// the end of the program.
#include "mainwindow/MainWindowShutdown.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "mainwindow/HelpSeam.h"
#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/WindowRegistry.h"

namespace {

std::function<void(int)>& ProgramQuit() {
  static std::function<void(int)> quit = [](int code) { QCoreApplication::exit(code); };
  return quit;
}

}  // namespace

void MainWindowShutdown::SetProgramQuit(std::function<void(int)> quit) {
  ProgramQuit() = quit ? std::move(quit) : [](int code) { QCoreApplication::exit(code); };
}

void MainWindowShutdown::EndProgramFromLoad(bool writeEndStatus) {
  state_.ending = true;
  state_.writeEndStatus = writeEndStatus;
  main_.close();
}

void MainWindowShutdown::MenuFileExit_Click() {
  main_.close();
}

void MainWindowShutdown::closeEvent(QCloseEvent* event) {
  if (!MDIForm_QueryUnload()) {
    event->ignore();
    return;
  }
  event->accept();
  MDIForm_Unload();
  state_.closeAccepted = true;
  MDIForm_Terminate();
  ProgramQuit()(0);
}

bool MainWindowShutdown::MDIForm_QueryUnload() {
  // No help window outlives the program.
  CloseHelpWindows();
  if (main_.MonitorModify) commands_.EndMonitorModeOnEveryView();
  const int16_t answer = AskSaveProject(2, &main_);
  if (answer == AskSaveCancelled || answer == 4) return false;
  if (PbCore::Instance().IsLoaded()) PbCore::Instance().PBCORE_Exit();
  CloseProjectWindows(-1);
  return true;
}

void MainWindowShutdown::MDIForm_Unload() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    QWidget* window = windows[i];
    if (window == &main_) continue;
    window->close();
    WindowRegistry::Instance().Remove(window);
    window->deleteLater();
  }
}

void MainWindowShutdown::MDIForm_Terminate() {
  if (state_.terminated) return;
  state_.terminated = true;
  // The end is recorded only for a close that was accepted; an instance that
  // was refused or ended by the fatal path leaves the status word alone.
  if (state_.closeAccepted && state_.writeEndStatus) WriteStatus(StatusEvent::ProgramEnd);
}
