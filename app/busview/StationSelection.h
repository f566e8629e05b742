// The one selected station of a bus view and everything that shows it.
//
// A bus view shows its selected station in many places: the picture's
// colour, the name and catalog path below the graphic, the module list with
// its locked state and the module catalog beside it, the station list's
// current row, the engine's current slave and the commands that act on the
// selected station's GSD file. This class is the only code that changes
// which station is selected, and it refreshes all of those places in one
// call, so that no two of them name different stations. Adding, pasting,
// dropping, deleting, cutting and re-addressing stations, the adoption of a
// network scan and the view becoming active again all go through it.
//
// Besides that it handles the pictures' focus, click and double click.
#pragma once

#include <QStringList>
#include <Qt>

#include <cstdint>

#include "busview/BusViewHost.h"

class QTreeWidgetItem;

class StationSelection {
 public:
  StationSelection(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Makes the station of picture `index` the selected one (0, or a picture
  // that is not in use: none) and shows it everywhere. A station that was
  // not selected before also takes the station list's highlight, unless the
  // user is working in that list (`listRowFollows` false): the row the user
  // moved to stays highlighted.
  void Select(int16_t index, bool listRowFollows = true);
  // A station pasted or copied in the station list becomes the selected one
  // while the list, where the user works, stays in view: the station's row
  // is the highlighted and current one, so that the list's keys and the
  // canvas's commands act on the same station. The row, null without one.
  QTreeWidgetItem* SelectInStationList(int16_t index);
  // The station of picture `index` leaves the view (deleted, cut, pasted
  // into another view): when it was the selected one, none is selected.
  void Forget(int16_t index);
  // Shows the selected station everywhere again, after its address, name or
  // modules changed.
  void Refresh();
  // While a command changes many stations in turn (a network scan's
  // adoption), the selection is shown once when the command is over, not
  // after each station: which station is selected, and the engine's current
  // slave, still follow each change at once.
  class HeldDisplay {
   public:
    explicit HeldDisplay(StationSelection& selection) : selection_(selection) { ++selection_.held_; }
    ~HeldDisplay();
    HeldDisplay(const HeldDisplay&) = delete;
    HeldDisplay& operator=(const HeldDisplay&) = delete;

   private:
    StationSelection& selection_;
  };
  // The view became the active one: the engine's current slave, which the
  // other views share, becomes this view's selected slave again.
  void Reactivate();
  // The picture index of the selected station, 0 for none.
  int16_t Selected() const;
  // The station list highlights the selected station's row again (none
  // without a selected station), after the user had moved to another row or
  // a command moved or emptied rows.
  void ShowSelectedRow();

  void ActiveNodeGlyph(int16_t Index);
  void ShowOthersUnselected(int index);
  void NodeGlyph_GotFocus(int16_t Index);
  // A picture took the keyboard focus for Qt's `reason`. Only the user's own
  // move onto it (a click, Tab, Backtab) selects its station: the focus that
  // a closing window, popup or message box or a control that hides hands on
  // selects nothing.
  void PictureTookFocus(int16_t index, Qt::FocusReason reason);
  void NodeGlyph_Click(int index);
  // The station popup opened on a picture's release and its command has run:
  // the click the picture reports after that release selects nothing (a
  // Paste has selected the new station, a Cut keeps the selection on the cut
  // one). A press on a picture ends the wait for that click.
  void PopupAnsweredRelease() { popupAnsweredRelease_ = true; }
  void PictureMousePressed() { popupAnsweredRelease_ = false; }
  void NodeGlyph_DblClick(int index);
  void Timer_DblClick_Timer();
  // The selected slave's name and catalog path shown again, after the
  // catalog's captions have changed with the language.
  void ShowSlaveLabelsAgain();
  // The catalog changed (files installed or removed, another folder): a
  // selected slave shows at once what the catalog now holds for it, as a
  // fresh click shows it: its catalog path, its module list (the slots its
  // file gives, each module's bytes and addresses, the lock) and no module
  // catalog of the file it had. The panel keeps the list it shows, the
  // module list its current slot and its top row.
  void CatalogChanged();
  // The name and path labels sized to their texts within their room, after
  // a text, a caption in front or the panel's width has changed.
  void FitSlaveLabels();
  // The canvas took or lost the keyboard focus.
  void CanvasFocusChanged();

 private:
  // Shows the selected station everywhere; a station that has just become
  // the selected one also takes the station list's current row when
  // `listRowFollows`.
  void Show(bool newlySelected, bool listRowFollows = true);
  // Shows on the picture the canvas's keys act on that the keyboard focus is
  // there: the canvas holds the focus for the graphic.
  void ShowFocusMark();
  void ShowColours(int16_t index);
  void ShowNoSlave(bool masterShown);
  void ShowSlave(const StationTag& tag);
  void ShowStationListRow(const StationPicture* picture, bool newlySelected);
  void EnableCommands(const StationPicture* picture);
  // The catalog path label from the path fields of the slave shown.
  void ShowCatalogPath();

  BusViewParts& view_;
  BusViewHost& host_;
  // The catalog path of the slave shown as the engine gave it, split at "@".
  QStringList pathFields_;
  bool popupAnsweredRelease_ = false;
  // Held displays, and what is to be shown when the last one ends.
  int held_ = 0;
  bool showPending_ = false;
  bool rowFollowsPending_ = false;
};
