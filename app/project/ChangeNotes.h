// The notes of a change the user made, shown with that change.
//
// While a station's GSD file is missing, a change that counts the bus times
// (a rate, a profile, a bus parameter, hot standby, a station or module added
// or removed, a paste) counts without that file's timing, and the engine
// notes which stations it left out. The program shows such notes with the
// change, in the window that made it: once the event that made the change has
// been handled; where a dialog keeps an undo point (the master dialog), at
// its OK, and its Cancel leaves none (the engine's undo takes them back with
// the change). A load and a catalog change show their own notes
// (ProjectLoading.h), so the "Catalog change" window shows only what the
// catalog change did.
#pragma once

// Shows the notes of each change the program makes from now on (installed
// once, with the program's windows).
void WatchChangeNotes();

// While one lives, the notes of changes wait for the decision of the dialog
// that holds it: ShowChangeNotes at its OK shows them, its undo at Cancel
// takes them back.
class ChangeNotesHeld {
 public:
  ChangeNotesHeld();
  ~ChangeNotesHeld();
  ChangeNotesHeld(const ChangeNotesHeld&) = delete;
  ChangeNotesHeld& operator=(const ChangeNotesHeld&) = delete;
};

// While one lives, the changes made are no user's (the master systems of a
// project that closes leaving the engine): their notes are not shown, and
// those the engine holds when it ends are dropped, also those of a change
// whose notes were still to be shown.
class ChangeNotesDropped {
 public:
  ChangeNotesDropped();
  ~ChangeNotesDropped();
  ChangeNotesDropped(const ChangeNotesDropped&) = delete;
  ChangeNotesDropped& operator=(const ChangeNotesDropped&) = delete;

 private:
  ChangeNotesHeld held_;
};
