// The folder picker: a dialog that lists only folders and gives the chosen
// folder's full path. Its user is the command that switches the catalog
// folder.
#pragma once

#include <QString>

class QWidget;

// Shows the folder dialog modally over the owner with the start folder
// selected and returns the chosen folder, or "" when the user cancels. While
// a project is being opened (openProject true) the dialog offers no button
// for making a new folder; openProject is false afterwards in every case.
QString BrowseDirectoryOnly_BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                                            bool& openProject);
