// Matching one station row of the network scan again after the scan: with a
// GSD file the user picked among several of the same ident, or with the file
// just installed for a station that had none. The station's live
// configuration bytes are mapped onto the file's modules and the module rows
// below the station are rebuilt.
#pragma once

#include <QString>

#include <cstdint>

class NetworkScan;

class ScanMatching {
 public:
  explicit ScanMatching(NetworkScan& scan) : scan_(scan) {}

  void ScanSelectedDevice(const QString& GsdFileName, int Row, int32_t IdentNumber);
  void MSFlexGridInsertRow(int row);

 private:
  // Removes the module rows below a station row; answers how many went.
  int RemoveModuleRows(int stationRow);
  void ShiftGsdChoices(int stationRow, int by);

  NetworkScan& scan_;
};
