// What the network scan window needs of the bus view that opened it: the
// stations placed on its bus graphic, its selection, the module list of the
// slave it shows, the flag of a master module started for the scan, and the
// building of stations from the adopted rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

class NetworkScanCaller {
 public:
  virtual ~NetworkScanCaller() = default;

  // One station picture of the bus graphic.
  struct PlacedStation {
    int pictureIndex = 0;
    QString gsdFile;
    int32_t address = 0;
  };
  // Every station picture in use, by ascending picture index.
  virtual QList<PlacedStation> PlacedStations() const = 0;
  // Makes a picture the view's selected station (by index only, as the scan
  // marks a configured station whose device differs).
  virtual void SetActiveIndex(int16_t pictureIndex) = 0;
  // The module list below the graphic: the GSD file of the slave it shows
  // and its module names in module order (empty for an item without one).
  virtual QString ModuleListGsdFile() const = 0;
  virtual QStringList ModuleListNames() const = 0;
  // 1 while the master module runs because the scan command started it.
  virtual uint8_t ScanStartedMaster() const = 0;
  virtual void SetScanStartedMaster(uint8_t value) = 0;
  // Adds one station per adoption record ("file@address@ident@model@
  // replaced picture@module@module..."), records 0 to NumberOfStrings - 1:
  // 1 when it did, 0 when a station could not be adopted, none was, the
  // project is as it was and the user has been told why.
  virtual int32_t CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings) = 0;
};
