// The main window's commands: the toolbar, the help menu, the active bus
// view and what spans every view (module catalogs, monitor mode), its help
// topics and keys.
#pragma once

#include "mainwindow/TreLLAN.h"

class MainWindowCommands {
 public:
  explicit MainWindowCommands(TreLLAN& main) : main_(main) {}

  BusViewWindow* ActiveBusView() const;
  void HideModuleCatalogs();
  void EndMonitorModeOnEveryView();
  void MDIForm_Click();
  void Toolbar_ButtonClick(QAction* button);
  void ShowMonitorState();
  void MenuHelpContent_Click();
  void MenuHelpGettingStarted_Click();
  void MenuHelpAbout_Click();
  void SetHelpContextIds();
  bool eventFilter(QObject* watched, QEvent* event);
  void keyPressEvent(QKeyEvent* event);

 private:
  TreLLAN& main_;
};
