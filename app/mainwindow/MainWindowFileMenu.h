// The main window's File menu: new, open, the recent files, save and save as.
#pragma once

#include "mainwindow/TreLLAN.h"

class MainWindowFileMenu {
 public:
  explicit MainWindowFileMenu(TreLLAN& main) : main_(main) {}

  void MenuFileNew_Click();
  void MenuFileOpen_Click();
  void MenuFileLastFile_Click(int n);
  void MenuFileSave_Click();
  void MenuFileSaveAs_Click();
  void OpenProjectWithPath(const QString& path);
  void LoadChosenFile(const QString& fileName);

 private:
  TreLLAN& main_;
};
