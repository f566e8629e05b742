// Starting the program: the command line, the folders and files, the engine,
// the language, the window settings, the catalog panel and the project given
// on the command line.
#pragma once

#include "mainwindow/TreLLAN.h"

class MainWindowShutdown;
struct MainWindowState;

// Where the load of the command-line project shows its progress (thousandths);
// the program points it at its start-up window.
void SetStartupLoadProgressDisplay(void (*show)(int permille));

class MainWindowStartup {
 public:
  MainWindowStartup(TreLLAN& main, MainWindowState& state, MainWindowShutdown& shutdown)
      : main_(main), state_(state), shutdown_(shutdown) {}

  // Runs the load step at the first showing; false when the window must not
  // change its visibility (the load step ended the program).
  bool setVisible(bool visible);
  bool MDIForm_Load();
  bool LoadSteps();
  bool ReadCommandLine();
  bool PreviousInstanceRefused();
  bool ProjectFileTest();
  bool SetFoldersAndFiles();
  void SetRunDefaults();
  bool SetLanguageAndViewOptions();
  bool SetupEngine();
  bool SetWindowSettingsAndToolbar();
  bool SetCatalogPanel();
  void ShowCatalogFolderLabel();
  void OpenCommandLineProject();
  void ShowBeforeNewProject(const QString& name);
  void ApplyCommandLineOffset(int field, int32_t property, int32_t refusedEvent);

 private:
  TreLLAN& main_;
  MainWindowState& state_;
  MainWindowShutdown& shutdown_;
};
