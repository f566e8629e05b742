/*
 * Reads openProject into allowNewFolder before clearing it, so the reset cannot change the dialog
 * that GetExistingDirectory then shows.
 */
#include "services/FolderPicker.h"

#include "services/FileDialogs.h"

QString BrowseDirectoryOnly_BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                                            bool& openProject) {
  const bool allowNewFolder = !openProject;
  openProject = false;
  return GetExistingDirectory(title, startFolder, owner, allowNewFolder);
}
