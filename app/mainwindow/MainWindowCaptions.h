// The main window's captions from the language document, the language menu
// and the view options (toolbar, status bar, device catalog).
#pragma once

#include "mainwindow/TreLLAN.h"

class MainWindowCaptions {
 public:
  explicit MainWindowCaptions(TreLLAN& main) : main_(main) {}

  bool FillMenu(const QString& language);
  void MenuOptionLanguage_Click(int n);
  void MenuViewToolbar_Click();
  void MenuViewStatusbar_Click();
  void MenuViewDeviceCatalog_Click();

 private:
  TreLLAN& main_;
};
