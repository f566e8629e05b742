// What the device catalog needs of a bus view: the catalog hands masters,
// slaves and modules to the active bus view (the frame's current child
// window) and, when the catalog folder changes under an open project, takes
// the master systems out of the engine. The bus view window implements this
// next to BusViewWindow; a child window without it is not a target.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class QWidget;

class CatalogBusView {
 public:
  virtual ~CatalogBusView() = default;

  // The view's public values the catalog reads.
  struct State {
    int32_t PBNo = 0;
    uint8_t NumberOfMaster = 0;
    int16_t NumberOfSlaves = 0;
    int16_t ActiveIndex = 0;  // picture index of the selected station
    int16_t MasterIndex = 0;  // picture index of the master
    QString PicStrArray;      // one "1"/"0" per picture index, from index 1
  };
  virtual State CatalogState() const = 0;
  // The removal of the master system by the catalog folder switch.
  virtual void CatalogSetNumberOfMaster(uint8_t value) = 0;

  // The station record of picture index i (the picture's tag):
  // "SlaveSet@" + GSD file + "@" + name + "@" + picture index + "@" + address.
  virtual QString CatalogStationRecord(int16_t pictureIndex) const = 0;

  // GetDataFromTV: adds the station the catalog text names, as a drop of the
  // same text on the canvas does.
  virtual void CatalogAddStation(const QString& transferText) = 0;

  // The module list of the selected slave (SlaveModuleListView), row by row:
  // the row's text (its slot number) and whether it has sub-items.
  struct ModuleRow {
    QString text;
    bool hasSubItems = false;
  };
  virtual QList<ModuleRow> CatalogModuleRows() const = 0;
  virtual void CatalogClearModuleList() = 0;
  // GetData_SlaveModuleListView: makes the slave current and fills the list.
  virtual void CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName) = 0;
  // Makes the list visible and redraws it.
  virtual void CatalogShowModuleList() = 0;
  // Scrolls row n (1-based) into view.
  virtual void CatalogScrollModuleRow(int row) = 0;

  // A GSD file was installed (new, or in place of an older one): the view's
  // stations of that file show its picture and texts.
  virtual void CatalogGsdInstalled(const QString& gsdFileName) { (void)gsdFileName; }
  // The catalog changed (files installed or removed, another folder): what
  // the view shows of its selected station follows the catalog at once.
  virtual void CatalogChanged() {}

  // Controls the catalog's keys give the focus to.
  enum class Control { SlaveModuleListView, MasterListView, InnerProfibusFrame };
  virtual QWidget* CatalogControl(Control control) const = 0;
};

// Tells every bus view that the catalog changed (CatalogChanged).
void ShowCatalogChangeInBusViews();
