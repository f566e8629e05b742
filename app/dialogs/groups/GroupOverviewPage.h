// The page of one master system in the group overview: the master's SYNC
// and FREEZE groups in the fixed master row and one row per slave, in
// address order, built from the engine's values. Building writes nothing.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

#include "dialogs/groups/GroupPageState.h"

class GroupOverviewPage {
 public:
  GroupOverviewPage(GroupPageState& state, GroupPageLayout& layout) : state_(state), layout_(layout) {}

  void SetValuesForPBNo(int16_t PBNo);
  // Removes the controls of rows 1 to SlaveRowCount and resets the count.
  void RemoveRows();

  // The text a row shows for a slave: address, " - " and name, cut to 25
  // characters followed by ".." when longer.
  static QString RowText(const QString& wholeText);

 private:
  // False when the engine failed fatally and the page must stop.
  bool BuildRow(int16_t PBNo, int row, const QString& address);
  bool ReadSupport(int row, const QString& address, GroupSlaveRow& controls);
  GroupPageState& state_;
  GroupPageLayout& layout_;
};
