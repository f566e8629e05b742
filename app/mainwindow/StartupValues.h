// Rules of the main window's start-up that stand apart from the window: the
// number of master systems from the settings, the caption of the catalog
// folder's label and the test for an instance of the program already running.
#pragma once

#include <QString>

#include <cstdint>

// "MaxMaster": the number at the start of the text; 1 to 16, rounded half to
// even; at most 0.5 (or no number) gives 1, above 16 gives 16.
int16_t MaxMastersFromSetting(const QString& text);

// The label of the catalog folder: the prefix and the folder, shortened to
// ".../<parent>/<folder>" when the path has four or more parts.
QString CatalogFolderCaption(const QString& prefix, const QString& folder);

// True when another process of this user runs this program's file.
bool PreviousInstanceRunning();
