// Matching one station row of the network scan again after the scan: with a
// GSD file the user picked among several of the same ident, or with the file
// just installed for a station that had none. The station's live
// configuration bytes are mapped onto the file's modules and the module rows
// below the station are rebuilt.
#pragma once

#include <QString>

#include <cstdint>

class ScanTable;
struct ScanState;

class ScanMatching {
 public:
  ScanMatching(ScanTable& table, ScanState& state) : table_(table), state_(state) {}

  void ScanSelectedDevice(const QString& GsdFileName, int Row, int32_t IdentNumber);

 private:
  // The first installed file of the ident into the station row, its mark as
  // the station's state gives it; empty when none is installed.
  QString TakeFirstGsd(int stationRow, int32_t IdentNumber, const QString& state);
  // Removes the module rows below a station row; answers how many went.
  int RemoveModuleRows(int stationRow);
  void ShiftGsdChoices(int stationRow, int by);
  // The module rows for `cfg` from row `working` on, greedy by the records;
  // answers how many rows were added (-1: none matched) and leaves `working`
  // where the next row would go.
  int AddModuleRows(const QString& cfg, const QString& gsdName, int& working);
  void ShowMatchResult(int stationRow, const QString& state, const QString& cfg, bool found);

  ScanTable& table_;
  ScanState& state_;
};
