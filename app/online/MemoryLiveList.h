// The live list page of the memory monitor: the stations that answer on the
// bus, read from the master module, with their kind, project name, ident
// number, byte counts and state; and the state cells that the monitor cycle
// keeps up to date.
#pragma once

#include <QStringList>

#include <cstdint>

class MonitorModifyAddressesForMaster;

// Station states of the engine's slave diagnosis.
enum SlaveDiagStateCode : int32_t {
  SLAVE_STATE_FAULT = 0,
  SLAVE_STATE_OK = 1,
  SLAVE_STATE_DIAG = 2,
  SLAVE_STATE_NO_DATA = 3,
};
inline constexpr int32_t SLAVE_DIAG_STATE_ONLY = 1;

class MemoryLiveList {
 public:
  explicit MemoryLiveList(MonitorModifyAddressesForMaster& window) : w_(window) {}

  // Reads the live list into the grid (the button's work).
  void Read();

  // The grid row of a station, or 0 when the live list does not show it.
  int RowOfStation(int32_t address) const;
  // The state cell of a row in the state's text and colour; state 3 (no
  // data) and unknown states leave the cell as it is.
  void ShowState(int row, int32_t state);
  // Polls the states of the master system's slaves (one tick of the cycle).
  // Not current (the module's answer is overdue): the engine still hands out
  // its last copy, so no row may show it as a state; the states are still
  // read, since that is how a lost link is found. False when a station of the
  // live list could not be read: the cycle stops.
  bool RefreshStates(bool current = true);

 private:
  void FillRow(int row, const QStringList& fields);
  // The state a station's row shows for the state of its diagnosis: the
  // state the monitors of its data show.
  static int32_t ExchangeState(int32_t station, int32_t diagState);
  // Empties the state cell of a row that shows a state word.
  void ClearState(int row);
  void ShowMasterAlone();

  MonitorModifyAddressesForMaster& w_;
};
