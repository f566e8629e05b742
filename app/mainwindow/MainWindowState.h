// What the main window's collaborators share of the window beyond its public
// interface: the command line as read, the catalog, the frame's own menus, the
// picture lists and toolbar buttons, the data folder and where the load step
// and the shut-down stand. The window owns it and hands it to the collaborators
// that keep it; nothing else reaches it.
#pragma once

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QString>

#include <array>
#include <memory>

#include "mainwindow/CommandLine.h"
#include "mainwindow/DeviceCatalog.h"

struct MainWindowState {
  StartCommandLine commandLine;
  std::unique_ptr<DeviceCatalog> catalog;
  QList<QMenu*> frameMenus;
  std::array<QIcon, 36> gsdImages{};
  std::array<QIcon, 8> toolbarImages{};
  std::array<QAction*, 9> toolbarButtons{};
  QString dataFolder;
  bool loadStarted = false;
  bool loadCompleted = false;
  bool ending = false;
  bool closeAccepted = false;
  bool writeEndStatus = true;
  bool terminated = false;
};
