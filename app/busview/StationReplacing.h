// Replacing a station whose GSD file is not installed by a device of the
// catalog: a drop of the device on the station's picture, or the station
// popup's command with the device selected in the catalog. A station that
// names a master module's file is as one whose file is missing.
//
// A master whose master module's GSD file is not named, not installed or a
// slave's is mended the same ways by a master module of the catalog. The
// engine names the file in place: the master system keeps its title, the
// master's name, comment, address and settings and every station where it
// stands.
//
// Such a station keeps everything the project holds for it, marked, but
// nothing that needs its file can be changed. Its replacement keeps what the
// bus and the project know it by (address, name, comment, groups and
// activation) and starts its modules, parameters and tags afresh from the new
// device. The engine has no call for that: the old station is cut, the device
// added at its address and the kept values set on it; a step the engine
// refuses puts the old station back at its address, as it was, and says why.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class BusViewHost;
struct BusViewParts;
struct StationPicture;

class StationReplacing {
 public:
  StationReplacing(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // Whether the picture is a slave's whose GSD file is not installed (none
  // of that name, or a master module's).
  static bool GsdFileMissing(const StationPicture* picture);
  // Whether the picture is a master's whose master module's GSD file is not
  // named or not installed (none of that name, or a slave's).
  static bool MasterGsdFileMissing(const StationPicture* picture);
  // Whether the station on picture `index` is a slave whose GSD file is not
  // installed, and monitor mode is off: only such a station is replaced.
  bool Replaceable(int16_t index) const;
  // The picture of a replaceable station under X, Y (twips of the canvas);
  // 0 for none.
  int16_t ReplaceableAt(float X, float Y) const;
  // A catalog text dropped on the canvas at X, Y: a device dropped on a
  // replaceable station replaces it (after the question). True when the
  // drop was taken so, whatever the answer; false leaves it to the placing.
  bool TakeDrop(const QString& data, float X, float Y);
  // The catalog text ("Device@file@name") of the device selected in the
  // device catalog, as a drag of it carries; empty when no device is
  // selected there.
  static QString SelectedCatalogDevice();

  // The popup's command: replaces the station on picture `index` by the
  // device selected in the catalog (names the master module selected there
  // for a master that lacks its file), or says that none is selected.
  void ReplaceBySelectedDevice(int16_t index);
  // Asks once and replaces the station on picture `index` by the catalog
  // device `device`; true when the device stands in its place now (selected).
  bool Replace(int16_t index, const QString& device);

  // What the master of master system `system` (its title) lacks, its
  // master module's file being `file`: none named, none installed, or a
  // slave's under that name.
  static QString MasterFileLackingText(const QString& system, const QString& file);
  // Whether the view's master names no master module's GSD file of the
  // catalog (none, one not installed or a slave's), and monitor mode is
  // off: only such a master takes a master module of the catalog.
  bool MasterFileMissing() const;
  // The catalog text ("Master@file@vendor") of the master module selected
  // in the device catalog; empty when none is selected there.
  static QString SelectedCatalogMaster();
  // Asks once and names the master module of the catalog text `master` as
  // the master module of the view's master system, in place; true when it
  // is named now (the master selected).
  bool NameMasterFile(const QString& master);

 private:
  // What the replacement keeps of the old station.
  struct Kept {
    QString name;
    QString comment;
    QString groups;
    QString active;
  };
  // The old station's kept values, read while it is the current slave;
  // false (the user has been told) when the engine refused.
  bool ReadKept(int32_t address, Kept& kept);
  // The engine's part once the old station is cut: the device at `address`
  // with the kept values. Empty when it stands; else the engine's reason
  // (the device is gone again then).
  std::optional<QString> AddInPlace(int32_t address, const QString& gsdFile, const QString& model, const Kept& kept);
  // Puts the cut station back at `address`; false (the user has been told)
  // when the engine did not take it: it then stays cut, on the clipboard,
  // its picture hidden, as after a Cut.
  bool PutBack(int16_t index, int32_t address, const QString& name);
  // The view's part of a replacement the engine made.
  void ShowReplacement(int16_t index, int32_t address, const QString& gsdFile, const Kept& kept);
  // The question before a master module is named: what the master system
  // lacks, what it keeps and what `changes` (the engine's lines).
  QString NameMasterQuestion(const QString& oldFile, const QString& model, const QString& gsdFile,
                             const QString& changes) const;
  // The view's part of a master module the engine named.
  void ShowMasterFile(const QString& gsdFile);

  BusViewParts& view_;
  BusViewHost& host_;
};
