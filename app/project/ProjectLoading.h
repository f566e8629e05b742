// What project loading hands to others: the building of one bus view per
// master system of a loaded project (the bus view window installs it), and
// the window that shows the engine's load notes.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

// The type texts of the station list ("/Master", "/Slave"), read once per load.
struct StationTypeTexts {
  QString master;
  QString slave;
};

struct LoadedBusView {
  enum Outcome {
    NoMaster,  // the slot holds no master: no view
    Built,     // the view is built and shown
    EndLoad,   // the view cannot be built (the engine failed fatally; the
               // builder has said so): the load fails as a whole
  };
  Outcome outcome = NoMaster;
  // The view made for the slot (also the hidden one of EndLoad); nullptr for none.
  QWidget* view = nullptr;
};
// Builds the bus view of master system pbNo from the engine's project.
using LoadedBusViewBuilder = std::function<LoadedBusView(int16_t pbNo, const StationTypeTexts& typeTexts)>;
// Installs the builder (nullptr: no views are built).
void SetLoadedBusViewBuilder(LoadedBusViewBuilder builder);

// What the main window shows of a project while it loads: told once the
// first bus view stands, before the other master systems are built, and told
// again when the load fails after that (what was shown is taken back).
class LoadShowing {
 public:
  virtual ~LoadShowing() = default;
  virtual void FirstViewBuilt() = 0;
  virtual void LoadFailedAfterShowing() = 0;
};
// Installs the showing for the loads that follow (nullptr: none; the views
// show when the load ends). The caller keeps it alive while it is installed.
void SetLoadShowing(LoadShowing* showing);

// What the engine's notes came of: a project load, a catalog change that
// brought the open project in line with the catalog (nothing was loaded), or
// a change the user made (ChangeNotes.h).
enum class NotesOccasion { ProjectLoad, CatalogChange, Change };

// Shows the engine's notes modally, under a caption and text that say what
// they came of (the program installs its LoadInfo window, main.cpp). Called
// only when there is a note.
using LoadInfoWindow = std::function<void(const QStringList& lines, NotesOccasion occasion)>;
// Installs the window (nullptr: the notes are not shown).
void SetLoadInfoWindow(LoadInfoWindow window);

// Shows, in the same window, the engine's notes of bringing the open project
// in line with the catalog after a change the program made to it (install,
// de-install, the catalog emptied and filled again): the engine changes the
// project as a load would and says so in the load notes; the window says
// they came of the catalog change. Nothing is shown when the change gave no
// note.
void ShowCatalogChangeNotes();

// Shows, in the same window, the engine's notes not read yet as those of a
// change the user just made (ChangeNotes.h). True when there was a note.
bool ShowChangeNotes();

// Takes the engine's notes not read yet, unshown: they are of no change the
// user made (ChangeNotes.h).
void DropChangeNotes();
