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

#include <cstdint>

#include "busview/BusViewHost.h"

class StationSelection {
 public:
  StationSelection(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Makes the station of picture `index` the selected one (0, or a picture
  // that is not in use: none) and shows it everywhere.
  void Select(int16_t index);
  // The station of picture `index` leaves the view (deleted, cut, pasted
  // into another view): when it was the selected one, none is selected.
  void Forget(int16_t index);
  // Shows the selected station everywhere again, after its address, name or
  // modules changed.
  void Refresh();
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
  void NodeGlyph_Click(int index);
  void NodeGlyph_DblClick(int index);
  void Timer_DblClick_Timer();
  // The selected slave's name and catalog path shown again, after the
  // catalog's captions have changed with the language.
  void ShowSlaveLabelsAgain();
  // The name and path labels sized to their texts within their room, after
  // a text, a caption in front or the panel's width has changed.
  void FitSlaveLabels();

 private:
  // Shows the selected station everywhere; a station that has just become
  // the selected one also takes the station list's current row.
  void Show(bool newlySelected);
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
};
