// The program's process-wide values: what every window of the program shares
// for the whole run (the key root, the edition code, the titles, the limits the
// start-up reads). One object, reached through Globals().
#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>

struct AppGlobals {
  // Root of every language key and of the settings directly below the root.
  QString XmlRoot;
  // Base name of the current language document ("English"); empty until the
  // main window chooses the first language.
  QString LanguageName;
  // Settings texts "Vendor" and "DLLName" (file name of the link library).
  QString VendorName;
  QString InterfaceDllName;
  // Edition code of the layout variants: 0 standard, 1 and 100 two customer
  // layouts. Chooses the registry key and the data folder.
  int16_t OemVariant = 0;
  // The setting "TrellanTitel" followed by one blank; set by the main window.
  QString AppTitle;
  // Limits and options read by the main window's start-up.
  int16_t MaxMasters = 16;
  int16_t MaxSlaves = 125;
  bool HotStandbyEnabled = false;
  QIcon BigIconHandle;
  // Command-line fields 6 to 8: hot-standby request (-1 not given, 0 off,
  // above 0 on), its switch-over time, and the monitor-mode variant.
  int16_t CmdHotStandby = -1;
  int16_t CmdSwitchoverTime = 300;
  int16_t CmdMonitorMode = 0;
  // The hosting program's window that the command line hands to the engine
  // (0: none). With one, the engine hands every configuration download to
  // the hosting program instead of talking to the module itself.
  int32_t HostWindow = 0;
  QString EngineVersion;
  QString UserGSDPath;
  // Not 0 while a configuration download runs.
  int16_t DownloadRunning = 0;
  // 0 while the download window works, 1 once it has ended; a caller that
  // keeps the window hidden waits on it.
  int16_t DownloadFinished = 0;
  // Whether the last configuration download reached the master module.
  bool DownloadOK = false;
  // The data folder (projects, catalog, the engine's communication log).
  QString DefaultProjectFolder;
  // Whether monitor mode is on somewhere (the main window's MonitorModify);
  // the main window installs the query, error reporting reads it.
  std::function<bool()> MonitorModify = [] { return false; };
  // Folder of the program file without a trailing separator. Empty means the
  // folder of the running executable; tests point it at a folder of their own.
  QString ProgramFolderOverride;
};

AppGlobals& Globals();

// Puts every value back to its start state (tests).
void ResetGlobalsForTests();

// Folder of the program file, without a trailing separator.
QString ProgramFolder();

// A file below the program folder. The design writes such names with a leading
// backslash ("\XML\Trellan.xml"); both separators are accepted and the name is
// joined to the folder as it stands.
QString ProgramFile(const QString& relative);
