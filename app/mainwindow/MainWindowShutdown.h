// Ending the program: the exit command, the close question and the unload.
#pragma once

#include "mainwindow/TreLLAN.h"

class MainWindowShutdown {
 public:
  explicit MainWindowShutdown(TreLLAN& main) : main_(main) {}

  static void SetProgramQuit(std::function<void(int)> quit);
  void EndProgramFromLoad(bool writeEndStatus);
  void MenuFileExit_Click();
  void closeEvent(QCloseEvent* event);
  bool MDIForm_QueryUnload();
  void MDIForm_Unload();
  void MDIForm_Terminate();

 private:
  TreLLAN& main_;
};
