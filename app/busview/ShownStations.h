// What a bus view shows of its master system's stations, kept before a
// command of many steps (a network scan's adoption) changes them through the
// view's own commands, and put back when one of its steps fails and the
// engine's undo point has put the master system back: every station picture
// where it stood, at its own picture index (the scan window that opened the
// command names the stations it replaces by it), with its bus line, the
// station list's rows, the canvas and its scrolling, and the selection. A
// station the command deleted is drawn again as it was; one it added goes.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <vector>

#include "busview/BusViewHost.h"

class ShownStations {
 public:
  // Keeps what the view shows now.
  ShownStations(BusViewParts& view, BusViewHost& host);

  // Shows the stations as they were kept; the marks are read anew.
  void PutBack();

 private:
  struct Picture {
    StationTag tag;
    QString picturePath;
    uint32_t backColor = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = false;
    BusLine line;
  };
  // A station-list row: the record and kind of its first cell and the text
  // of each cell.
  struct Row {
    QVariant record;
    QVariant kind;
    std::vector<QString> cells;
  };

  void DrawAgain(int index, const Picture& kept);
  void PutRowsBack();

  BusViewParts& view_;
  BusViewHost& host_;
  std::map<int, Picture> pictures_;
  std::vector<Row> rows_;
  int16_t numberOfSlaves_;
  int16_t selected_;
  int16_t oldIndex_;
  int16_t cutCopySlaveIndex_;
  bool cutPutBack_;
  double lineX1_, lineY1_, lineX2_, lineY2_;
  int canvasLeft_, canvasTop_, canvasWidth_, canvasHeight_;
  int hScroll_, vScroll_;
  bool stationListHidden_, moduleListHidden_, moduleCatalogHidden_;
};
