// Reading the live list into the network scan's table: one row per master,
// one per slave with further rows for its further modules, each station
// matched against the project's stations and the installed GSD files.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class ScanTable;
struct ScanState;

class ScanReading {
 public:
  ScanReading(ScanTable& table, ScanState& state) : table_(table), state_(state) {}

  // Writes the rows of the live-list records, the engine's first record
  // already read; closes the table with one empty row.
  void ReadRecords();

  // The GSD file's model and vendor names into a station row; a slave row
  // whose file has none says so.
  static void ShowModelAndVendor(ScanTable& table, const ScanState& state, int row, bool slave);

  // A slave row whose station took the address in its address cell: its
  // mark and state as a scan would find the station there now (another
  // project station at that address, or none), with its entry among the
  // differing stations' pictures.
  void SlaveAddressChanged(int row);

 private:
  // What the project holds at a slave's address.
  struct Configured {
    bool inConfig = false;
    // The device at the address is not the project's station there: its
    // ident differs or, where the module read no ident, its configuration
    // bytes do not fit the station.
    bool differs = false;
    int replacedPicture = 0;
    QString gsdName;
  };

  // The rows of one live-list record; answer the last row they used.
  int MasterRow(int row, const QStringList& fields);
  int SlaveRow(int row, const QStringList& fields);
  // The project's station at a slave's address, held against the device
  // there by its ident, or without one by its configuration bytes `cfg`;
  // nullopt when the engine failed beyond use.
  std::optional<Configured> FindConfigured(int32_t address, const QString& identField, const QString& cfg);
  // Whether the configuration bytes `cfg` a device answers fit the project's
  // station at `address` with the GSD file `gsdFile`: they are the bytes
  // the station holds, or its installed file's modules make them up whole.
  bool BytesFitProjectStation(int32_t address, const QString& gsdFile, const QString& cfg);
  // The configuration bytes of the project's station at `address`, as the
  // live list gives a device's ("016@042@"); empty when the engine has none.
  QString ProjectStationCfg(int32_t address) const;
  // Mark, state, address and ident of a slave row; answers whether another
  // master holds the slave.
  bool MarkSlave(int row, const QStringList& fields, const Configured& configured);
  // Mark and state of a slave no other master holds, from what the project
  // holds at its address.
  void MarkByProject(int row, const Configured& configured);
  // Address 126 cannot be taken over.
  void MarkHighestAddress(int row, int32_t address);
  // A slave whose file is not installed; a locked slave or one of the
  // project keeps its state.
  void MarkWithoutGsd(int row, bool keepState);
  // The GSD file for a scanned ident: fills `name`, answers whether found.
  bool FindGsd(int row, const QString& identField, bool configured, bool keepConfigured, QString& name);
  // The file of the project's station for a slave whose ident is unread, when
  // installed: made current and shown; answers whether it was.
  bool TakeProjectGsd(int row, const QString& gsdName);
  // The module rows of a slave from its live configuration bytes.
  int ModuleRows(int row, QString cfgRest, const QString& gsdName, bool gsdFound);

  ScanTable& table_;
  ScanState& state_;
};
