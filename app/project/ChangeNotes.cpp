#include "project/ChangeNotes.h"

#include <QApplication>
#include <QTimer>

#include <string_view>

#include "project/ProjectLoading.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"

namespace {

int heldBy = 0;
bool showPending = false;

// The calls whose windows show their notes themselves: a load, a catalog change.
bool ShowsItsOwnNotes(std::string_view call) {
  return call == "PBCORE_LoadXML" || call == "PBCORE_Install" || call == "PBCORE_DeInstall" ||
         call == "PBCORE_DeInstallAll";
}

}  // namespace

void WatchChangeNotes() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  PbCore::Instance().SetChangedCallListener([](const char* call) {
    if (showPending || ShowsItsOwnNotes(call)) return;
    showPending = true;
    // The caller may still read the engine's answer: the notes are read once
    // the event that made the change has been handled, and shown over the
    // window that made it. A box the change's command shows meanwhile (the
    // addresses a paste moved) comes first: the notes follow when it closes.
    QTimer::singleShot(0, qApp, [] {
      WhenNoMessageBoxIsUp([] {
        showPending = false;
        if (heldBy == 0) ShowChangeNotes();
      });
    });
  });
}

ChangeNotesHeld::ChangeNotesHeld() {
  ++heldBy;
}

ChangeNotesHeld::~ChangeNotesHeld() {
  --heldBy;
}

ChangeNotesDropped::ChangeNotesDropped() = default;

ChangeNotesDropped::~ChangeNotesDropped() {
  DropChangeNotes();
}
