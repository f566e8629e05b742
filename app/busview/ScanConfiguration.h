// Building stations from a network scan: each adopted record becomes a slave
// of the view with the modules the scan read from the device. The view's own
// operations do the work, as the user's would: the configured station that a
// scanned one replaces is deleted like with the Delete key, the device is
// added from its catalog node like from the catalog's popup, and each module
// comes from its node below the device.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "busview/BusViewHost.h"

class QTreeWidget;
class QTreeWidgetItem;

class ScanConfiguration {
 public:
  ScanConfiguration(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  int32_t CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings);

  // The first node, in tree order, whose text is `text` and, when `tag` is
  // not empty, whose tag is `tag`; with an empty tag and a parent given, only
  // that parent's children count. Names are compared whole and without
  // regard to case: device and module names are plain names, not patterns.
  static QTreeWidgetItem* TreeViewFindNode(QTreeWidget* tree, const QString& text, const QString& tag,
                                           const QTreeWidgetItem* parent);

 private:
  void AdoptStation(const QStringList& fields);
  void InsertModules(QTreeWidgetItem* device, const QStringList& names, int32_t address, const QString& gsdFile);
  void ChooseCompactModule(QTreeWidgetItem* device, const QString& name, int32_t address);
  // The catalog node of the device's module `name` and its module number in
  // the file; null when the device has no such module.
  static QTreeWidgetItem* ModuleNode(QTreeWidgetItem* device, const QString& name, int32_t* gsdModuleNo);

  BusViewParts& view_;
  BusViewHost& host_;
  // The catalog's device nodes filled in the adoption under way.
  QSet<const QTreeWidgetItem*> expanded_;
};
