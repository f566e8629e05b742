// Building stations from a network scan: each adopted record becomes a slave
// of the view with the modules the scan read from the device. The view's own
// operations do the work, as the user's would: the configured station that a
// scanned one replaces is deleted like with the Delete key, the device is
// added from its catalog node like from the catalog's popup, and each module
// comes from its node below the device. The adoption is one change: when a
// step of it is refused, the project and the view are put back as they were
// before the question, and one message names the station, the refusal and
// that nothing was adopted.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "busview/BusViewHost.h"

class QTreeWidget;
class QTreeWidgetItem;
class ShownStations;

class ScanConfiguration {
 public:
  ScanConfiguration(BusViewParts& view, BusViewHost& host) : view_(view), host_(host) {}

  // 1 when every record was adopted (or there was none); 0 when a step was
  // refused (the user has been told): the project is as it was, unless the
  // engine could not put it back.
  int32_t CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings);

  // The first node, in tree order, whose text is `text` and, when `tag` is
  // not empty, whose tag is `tag`; with an empty tag and a parent given, only
  // that parent's children count. Names are compared whole and without
  // regard to case: device and module names are plain names, not patterns.
  static QTreeWidgetItem* TreeViewFindNode(QTreeWidget* tree, const QString& text, const QString& tag,
                                           const QTreeWidgetItem* parent);

 private:
  // How a step ended: done, refused (the refusal's box is kept for the
  // adoption's message), or the engine failed fatally (nothing more is done).
  enum class Outcome { Adopted, Refused, Ended };
  struct Adoption {
    Outcome outcome = Outcome::Adopted;
    // A refused one: the station, then what its steps' refusals said.
    QStringList told;
  };
  Adoption AdoptAll(const QStringList& records, qsizetype count);
  // The engine has put the project back (putBack >= 0): so is the view, and
  // the user is told. Always 0.
  int32_t Refused(const QStringList& told, int32_t putBack, ShownStations& shown);
  Outcome AdoptStation(const QStringList& fields);
  Outcome InsertModules(QTreeWidgetItem* device, const QStringList& names, int32_t address, const QString& gsdFile);
  Outcome ChooseCompactModule(QTreeWidgetItem* device, const QString& name, int32_t address);
  // Refused, or Ended when `rc` is the engine's fatal failure.
  static Outcome RefusedUnlessFatal(int32_t rc);
  // The refusal's box for the call that answered `rc`, which names the
  // engine's reason; Ended for a fatal failure.
  static Outcome Refusal(int32_t rc, const QString& call);
  // The catalog node of the device's module `name` and its module number in
  // the file; null when the device has no such module.
  static QTreeWidgetItem* ModuleNode(QTreeWidgetItem* device, const QString& name, int32_t* gsdModuleNo);

  BusViewParts& view_;
  BusViewHost& host_;
  // The catalog's device nodes filled in the adoption under way.
  QSet<const QTreeWidgetItem*> expanded_;
};
