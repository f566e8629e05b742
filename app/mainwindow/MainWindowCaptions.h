// The main window's captions from the language document, the language menu
// and the view options (toolbar, status bar, device catalog).
#pragma once

#include "mainwindow/TreLLAN.h"

struct MainWindowState;

class MainWindowCaptions {
 public:
  MainWindowCaptions(TreLLAN& main, MainWindowState& state) : main_(main), state_(state) {}

  bool FillMenu(const QString& language);
  void MenuOptionLanguage_Click(int n);
  void MenuViewToolbar_Click();
  void MenuViewStatusbar_Click();
  void MenuViewDeviceCatalog_Click();

 private:
  TreLLAN& main_;
  MainWindowState& state_;
};
