// The marks of a bus view's master system and everything that shows them.
//
// A master system that breaks a rule of its GSD files or of the bus carries a
// mark on the master or station concerned, with the engine's reasons, until a
// change mends it (see services/PbCoreMarks.h). The view shows each mark on
// the station's picture (the mend mark, with the reasons in its tool tip),
// on its row of the station list (the same sign and tool tip), and, for a
// mark of a module, on that module's row of the module list.
//
// This class is the marks' one owner: it alone reads them from the engine and
// it shows them everywhere in one call. It reads them after the view of a
// loaded project is built and after every change the program makes to any
// master system (the engine binding tells of each one; a move between master
// systems or a GSD file installed again changes the marks of other views
// too), once the event that made the change has been handled.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "busview/BusViewHost.h"
#include "services/PbCoreMarks.h"

class QTreeWidgetItem;

class StationMarks {
 public:
  StationMarks(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Every bus view renews its marks after each change the program makes to
  // a master system (installed once, by the first view).
  static void WatchEngineChanges();
  // Renews the marks of every bus view once the event being handled has
  // returned; several changes in one event renew them once.
  static void RenewAllSoon();

  // Reads the marks of the view's master system from the engine and shows
  // them on every picture and row.
  void Renew();
  // Shows the marks as read last on one picture (a picture dressed anew) and
  // on the module list (filled anew).
  void ShowOnPicture(int index);
  void ShowOnModuleList();

  // The marks as read last, in the engine's order.
  const std::vector<EngineMark>& Marks() const { return marks_; }
  // The marks of one station (EngineMark::kMasterMark: the master's).
  std::vector<EngineMark> MarksOf(int32_t station) const;
  // What a marked station's or module's tool tip says under its title: the
  // heading and the reasons, one a line; empty without marks.
  static QString MendText(const std::vector<EngineMark>& marks);
  // Marks a list row as the station list marks its stations: the mend icon
  // in its first cell, and MendText as the tool tip of `cells`; a row
  // without marks loses them.
  static void ShowOnRow(QTreeWidgetItem* row, const std::vector<EngineMark>& marks, std::initializer_list<int> cells);

 private:
  // The station a picture or a station-list row stands for in the marks:
  // the master's marks for the master.
  int32_t StationOfPicture(int index) const;
  void ShowOnPictures();
  void ShowOnStationList();

  BusViewParts& view_;
  BusViewHost& host_;
  std::vector<EngineMark> marks_;
};
