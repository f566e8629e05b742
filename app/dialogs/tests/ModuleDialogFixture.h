// The module properties dialog's surroundings: the running main window with
// the built engine, one master system with a modular slave whose modules are
// put straight into the engine, and a module list as a bus view shows it
// (slot, configuration, designation, input range, output range).
#pragma once

#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "SlaveDialogFixture.h"
#include "busview/ModuleList.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "dialogs/userprm/ByteListString.h"

// The demo modular station's digital and analog modules, in slots from 0 (the
// shipped file's slots begin at 1): the rows are the engine's module numbers.
inline constexpr const char* kModularGsd = "ZEP0BF5.GSD";
inline constexpr const char* kPpoGsd = "ZEP0B12.GSD";  // one consistent in/out module

// Module numbers of the GSD file's module list.
enum ModularGsdModule { kDi8 = 1, kDi16 = 2, kDo8 = 3, kAi2 = 5, kAo2 = 6, kCounter = 7 };

class ModuleDialogFixture {
 public:
  ModuleDialogFixture() {
    slaveFx = std::make_unique<SlaveDialogFixture>();
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kModularGsd)) < 0)
      QVERIFY(core.PBCORE_Install(QFINDTESTDATA("fixtures/ZEP0BF5.GSD")) >= 0);
    window.resize(800, 300);
    list = new QTreeWidget(&window);
    list->setColumnCount(5);
    list->setGeometry(0, 0, 800, 300);
    rows = std::make_unique<ModuleListRows>(&window, list);
  }
  ~ModuleDialogFixture() {
    rows.reset();
    slaveFx.reset();
  }

  // A slave at `address` of master system 1 with the given GSD modules in
  // slots 0, 1, ...; the module list shows them and the slave is current.
  // The rows name the slave, as a bus view's list does.
  void AddModularSlave(int32_t address, const char* gsd, const QList<int>& modules) {
    SlaveDialogFixture::AddSlave(1, address, gsd, QStringLiteral("Station %1").arg(address));
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, address) >= 0);
    int slot = 0;
    for (int module : modules) {
      QVERIFY(core.PBCORE_AddSlaveModule(slot + 1, module) > 0);
      ++slot;
    }
    rows = std::make_unique<ModuleListRows>(&window, list, DialogSlave(1, address));
    ShowModules();
  }
  // The rows as the bus view fills them, from the engine's current slave.
  void ShowModules() {
    list->clear();
    PbCore& core = PbCore::Instance();
    const int32_t count = core.PBCORE_GetSlaveModuleCnt();
    for (int32_t n = 1; n <= count; ++n) {
      core.PBCORE_GetSlaveModuleName(n, QString(PbCore::kCapacity, QLatin1Char(' ')));
      const QString name = core.TransferText();
      int32_t in = 0, out = 0, inStart = 0, outStart = 0;
      core.PBCORE_AnalyzeModuleCfgData(n, &in, &out);
      if (in > 0) core.PBCORE_GetSetModuleDPRBase(n, INPUT_DPR_GET, &inStart);
      if (out > 0) core.PBCORE_GetSetModuleDPRBase(n, OUTPUT_DPR_GET, &outStart);
      list->addTopLevelItem(new QTreeWidgetItem(
          {QString::number(n - 1), QString(), name, ModuleAddressText(inStart, in), ModuleAddressText(outStart, out)}));
    }
  }
  static int32_t EngineStart(int32_t moduleNo, int operation) {
    int32_t start = -1;
    if (PbCore::Instance().PBCORE_GetSetModuleDPRBase(moduleNo, operation, &start) < 0) return -1;
    return start;
  }
  static QList<uint8_t> ModuleBytes(int32_t moduleNo) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_GetModuleUserPrmData(moduleNo, QString(PbCore::kCapacity, QLatin1Char(' '))) <= 0) return {};
    return ParseByteListString(core.TransferText());
  }
  QString Row(int itemId, int cell) const { return list->topLevelItem(itemId - 1)->text(cell); }

  std::unique_ptr<SlaveDialogFixture> slaveFx;
  QWidget window;
  QTreeWidget* list = nullptr;
  std::unique_ptr<ModuleListRows> rows;
};
