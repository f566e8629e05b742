// Ending the program: the exit command, the close question and the unload.
#pragma once

#include "mainwindow/TreLLAN.h"

class MainWindowCommands;
struct MainWindowState;

class MainWindowShutdown {
 public:
  MainWindowShutdown(TreLLAN& main, MainWindowState& state, MainWindowCommands& commands)
      : main_(main), state_(state), commands_(commands) {}

  // An empty function restores the default, QCoreApplication::exit.
  static void SetProgramQuit(std::function<void(int)> quit);
  void EndProgramFromLoad(bool writeEndStatus);
  void MenuFileExit_Click();
  void closeEvent(QCloseEvent* event);
  // False keeps the program running, though by then the help windows are closed and monitor mode
  // has been ended.
  bool MDIForm_QueryUnload();
  void MDIForm_Unload();
  // Takes effect once; the end status needs both closeAccepted and writeEndStatus.
  void MDIForm_Terminate();

 private:
  TreLLAN& main_;
  MainWindowState& state_;
  MainWindowCommands& commands_;
};
