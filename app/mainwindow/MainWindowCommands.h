// The main window's commands: the toolbar, the help menu, the active bus
// view and what spans every view (module catalogs, monitor mode), its help
// topics and keys.
#pragma once

#include "mainwindow/TreLLAN.h"

struct MainWindowState;

class MainWindowCommands {
 public:
  MainWindowCommands(TreLLAN& main, MainWindowState& state) : main_(main), state_(state) {}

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
  // True when the event was taken here; the window hands the others on to
  // its base class.
  bool eventFilter(QObject* watched, QEvent* event);
  bool keyPressEvent(QKeyEvent* event);

 private:
  TreLLAN& main_;
  MainWindowState& state_;
};
