// The main window as the project workflow reaches it: the window itself, the
// catalog that a project's catalog folder decides, the toolbar's project
// buttons, and the showing of the open project, which the main window keeps
// in line with OpenProjectState by listening here. The main window implements
// it and installs it while it lives.
#pragma once

#include <QString>

class OpenProjectState;
class QWidget;

class ProjectHost {
 public:
  virtual ~ProjectHost() = default;

  // The main window: the parent of the project's messages and of the load
  // notes, and the window whose redrawing a load or a close holds back.
  virtual QWidget& Window() = 0;
  // The frame's active child window (a bus view); nullptr when none.
  virtual QWidget* ActiveChildWindow() const = 0;

  // ---- The catalog ----

  // The folder the catalog is built from, and the folder of its pictures.
  virtual QString CatalogFolder() const = 0;
  virtual void SetCatalogFolder(const QString& folder) = 0;
  virtual void SetPictureFolder(const QString& folder) = 0;
  // Shows the catalog folder in the label above the catalog tree.
  virtual void ShowCatalogFolderLabel() = 0;
  // The catalog tree, held back from redrawing while the catalog is rebuilt.
  virtual QWidget* CatalogTree() = 0;
  // Rebuilds the catalog from a folder; false when it handed no GSD file to
  // the catalog.
  virtual bool InitializeTreeView(const QString& folder) = 0;
  // The catalog folder switch for a project whose own catalog folder cannot
  // be used: the user picks another one; a cancelled picker leaves the user's
  // own catalog folder (an empty folder when there is none).
  virtual void SwitchCatalogFolderForProject() = 0;
  // A project file was loaded (or failed to): the next folder picker offers
  // no button for a new folder.
  virtual void ProjectFileLoaded() = 0;
  // A load has ended, whichever way: the window and its bus views are drawn
  // anew. A message, folder picker or install dialog of the load (or the menu
  // the load was chosen from) covered them while the window held back its
  // drawing.
  virtual void RedrawAfterLoad() = 0;

  // ---- The toolbar ----

  // Save, Print, Print Preview, Download and Monitor.
  virtual void SetProjectButtonsEnabled(bool enabled) = 0;
  // Whether the Save button is enabled, which the save question goes by.
  virtual bool SaveButtonEnabled() const = 0;

  // ---- Listening ----

  // The open project has changed: the caption and the save commands follow.
  virtual void ShowOpenProject(const OpenProjectState& project) = 0;
};

// Installs the main window's side (nullptr: none, before the main window is
// made and after it has gone).
void SetProjectHost(ProjectHost* host);
ProjectHost* TheProjectHost();
