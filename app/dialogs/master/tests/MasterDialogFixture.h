// The master properties dialog against the built engine with the shipped
// settings, languages and demo GSD files: master systems are put into the
// engine directly, the bus view is a recording stand-in, message boxes are
// scripted and every engine call of the dialog is traced.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "TestFolder.h"
#include "dialogs/master/MasterBusParameters.h"
#include "dialogs/master/MasterDialogHost.h"
#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/MasterEngine.h"
#include "dialogs/master/MasterProfibusPage.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "pbcore.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowRegistry.h"

inline constexpr const char* kMasterGsd = "ZEPF0A1C.GSD";
inline constexpr const char* kSlaveGsd = "ZEP0B10.GSD";
// An encoder without sync mode and without 45.45 kbit/s.
inline constexpr const char* kEncoderGsd = "ZEP0B13.GSD";

// The bus view as the dialog sees it, recording what it is told.
class FakeBusView : public MasterDialogHost {
 public:
  QRect ViewTwips() const override { return view; }
  void SetViewCaption(const QString& c) override { Log(QStringLiteral("caption ") + c), caption = c; }
  void SetMasterAddress(int32_t a) override { Log(QStringLiteral("address %1").arg(a)), masterAddress = a; }
  void ChangeMasterTitle(int16_t i, const QString& t) override {
    Log(QStringLiteral("title %1 ").arg(i) + t), title = t;
  }
  void ChangeMasterPicture(int16_t, const QString& p) override { Log(QStringLiteral("picture ") + p), picture = p; }
  void SetMasterToolTip(int16_t, int32_t, const QString& t) override {
    Log(QStringLiteral("tooltip ") + t), toolTip = t;
  }
  bool HasMasterRecord(int16_t) const override { return hasRecord; }
  void UpdateMasterRecords(int16_t, int32_t a, const QString& n) override {
    Log(QStringLiteral("record %1 ").arg(a) + n);
    recordAddress = a;
    recordName = n;
  }
  void MoveStationRow(int32_t from, int32_t to) override {
    Log(QStringLiteral("row %1>%2").arg(from).arg(to));
    rows[to] = rows.take(from);
  }
  void SetStationRowName(int32_t a, const QString& n) override { rows[a].name = n; }
  void SetStationRowComment(int32_t a, const QString& c) override { rows[a].comment = c; }
  int16_t HotStandbyActive() const override { return hot; }
  void SetHotStandbyActive(int16_t a) override { hot = a; }

  void Log(const QString& entry) { log.append(entry); }

  struct Row {
    QString name, comment;
  };
  QRect view{0, 0, 9000, 6000};
  QString caption, title, picture, toolTip, recordName;
  int32_t masterAddress = -1, recordAddress = -1;
  bool hasRecord = true;
  int16_t hot = 0;
  QMap<int32_t, Row> rows;
  QStringList log;
};

class MasterDialogFixture {
 public:
  MasterDialogFixture() {
    const QString built = BuiltProgramFolder();
    for (const char* sub : {"XML", "Pictures"})
      CopyTree(built + QLatin1Char('/') + QLatin1String(sub), folder.Path() + QLatin1Char('/') + QLatin1String(sub));
    Globals().LanguageName = QStringLiteral("English");
    if (!SetTrellanXmlDok() || !SetTrellanXmlLng()) return;
    Globals().HotStandbyEnabled = false;
    Globals().CmdHotStandby = -1;
    QFile::remove(RegistryFilePath());
    boxes = &ScriptMessageBoxes();
    PbCore& core = PbCore::Instance();
    core.SetLibraryPath(built + QStringLiteral("/libpbcore.so"));
    core.SetResultOverride(nullptr);
    static bool engineReady = false;
    if (!engineReady) {
      static QTemporaryDir engineData;
      if (core.PBCORE_Setup(Setting(QStringLiteral("DLLName")).value_or(QString()) + QLatin1Char('?') +
                            engineData.path()) < 0)
        return;
      for (const QString& file : QDir(built + QStringLiteral("/GSD")).entryList({QStringLiteral("*.GSD")}))
        core.PBCORE_Install(built + QStringLiteral("/GSD/") + file);
      engineReady = true;
    }
    for (int n = 1; n <= 16; ++n) core.PBCORE_RemMaster(n);
    MasterEngine::SetTrace([this](const MasterEngineCall& call) { calls.append(call); });
    MasterEngine::SetInjector(nullptr);
    ready = true;
  }
  ~MasterDialogFixture() {
    dialog.reset();
    MasterEngine::SetTrace(nullptr);
    MasterEngine::SetInjector(nullptr);
    SetMessageBoxHandler(nullptr);
    for (int n = 1; n <= 16; ++n) PbCore::Instance().PBCORE_RemMaster(n);
    QFile::remove(RegistryFilePath());
  }

  // A master at `address` with slaves of a GSD file in master system n.
  static void AddMasterSystem(int32_t n, int32_t address, const QList<int32_t>& slaves, const QString& title = {},
                              const char* slaveGsd = kSlaveGsd) {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kMasterGsd)) == 1);
    QCOMPARE(core.PBCORE_AddMaster(n, address, QStringLiteral("Ferrix master")), 1);
    core.PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_SET,
                                     title.isEmpty() ? QStringLiteral("Bus %1").arg(n) : title);
    for (int32_t slave : slaves) {
      QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(slaveGsd)) >= 0);
      QVERIFY(core.PBCORE_AddSlave(n, slave, QStringLiteral("Station %1").arg(slave)) >= 0);
    }
  }
  // A master of a copy of the shipped master file whose 45.45 kbit/s line
  // reads `rates` instead, installed under the ident number `ident`.
  void AddMasterOfAlteredFile(int32_t n, int32_t address, const QByteArray& rates, const QByteArray& ident) {
    QFile shipped(BuiltProgramFolder() + QStringLiteral("/GSD/") + QLatin1String(kMasterGsd));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray gsd = shipped.readAll();
    QVERIFY(gsd.contains("45.45_supp          = 1"));
    gsd.replace("45.45_supp          = 1", rates);
    gsd.replace("0x0A1C", "0x" + ident);
    const QString name = QStringLiteral("ZEPF%1.GSD").arg(QString::fromLatin1(ident));
    folder.Write(QStringLiteral("GSD/") + name, gsd);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_Install(folder.Path() + QStringLiteral("/GSD/") + name) >= 0);
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(name) == 1);
    QCOMPARE(core.PBCORE_AddMaster(n, address, QStringLiteral("Ferrix master")), 1);
  }
  // The engine takes only a rate the master's file names, and the shipped
  // file does not name 31.25 kbit/s (code 10): a master of a file that does.
  void AddMasterOfTheSlowRate(int32_t n, int32_t address) {
    AddMasterOfAlteredFile(n, address, "31.25_supp          = 1\r\n45.45_supp          = 1", "0A3E");
  }
  // The bus times of master system n as the bus view computes them.
  static void Recalculate(int32_t n) {
    Get(n, PBMASTER_NAME);
    uint32_t t[5] = {};
    PbCore::Instance().PBCORE_ReCalculateTTr(&t[0], &t[1], &t[2], &t[3], &t[4], 0);
  }
  static QString Get(int32_t n, int32_t id) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_GET, QString(PbCore::kCapacity, QLatin1Char(' '))) < 0)
      return QStringLiteral("<failed>");
    return core.TransferText();
  }
  static int32_t Set(int32_t n, int32_t id, const QString& value) {
    return PbCore::Instance().PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_SET, value);
  }

  void CopyHelp() const {
    CopyTree(BuiltProgramFolder() + QStringLiteral("/Help"), folder.Path() + QStringLiteral("/Help"));
  }

  // Opens the dialog on master system n (editable unless `changeable` says
  // otherwise) and shows it without blocking.
  PropertyDPMaster& Open(int16_t n, int32_t address, int16_t changeable = -1, int16_t pictureIndex = 1) {
    dialog = std::make_unique<PropertyDPMaster>();
    dialog->GetDataFromMainForm(n, pictureIndex, &view, address, QString::fromLatin1(kMasterGsd), changeable);
    dialog->show();
    return *dialog;
  }

  // The clicks of a user: on a page's tab, on an entry of a list (scrolled
  // into sight first), on a box (the focus goes there, the text is selected).
  static void ClickTab(PropertyDPMaster& d, int page) {
    QTabBar* bar = d.PropertiesDPMasterTab->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCOMPARE(d.PropertiesDPMasterTab->currentIndex(), page);
  }
  static void ClickRow(QListWidget* list, int row) {
    QVERIFY(row >= 0 && row < list->count());
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  static void ClickBox(QLineEdit* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(box->selectedText(), box->text());
  }

  // A master at 3 with slaves under the user-defined profile (every
  // parameter box enabled), its dialog showing the bus parameter page.
  PropertyDPMaster& OpenUserDefined(const QList<int32_t>& slaves = {}) {
    AddMasterSystem(1, 3, slaves);
    Set(1, PBMASTER_PROFILE, QStringLiteral("3"));
    Recalculate(1);
    PropertyDPMaster& d = Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    return d;
  }

  // Opens the same dialog again, as the program does with its one dialog.
  PropertyDPMaster& Reopen(int16_t n, int32_t address, int16_t changeable = -1, int16_t pictureIndex = 1) {
    dialog->GetDataFromMainForm(n, pictureIndex, &view, address, QString::fromLatin1(kMasterGsd), changeable);
    dialog->show();
    return *dialog;
  }

  // Engine calls that change the project.
  static bool IsWrite(const MasterEngineCall& call) {
    static const QStringList writers = {QStringLiteral("PBCORE_MoveMaster"), QStringLiteral("PBCORE_SetMasterHSA"),
                                        QStringLiteral("PBCORE_ReCalculateTTr"),
                                        QStringLiteral("PBCORE_UndoMaPropModifications")};
    return (call.function == QLatin1String("PBCORE_GetSetMasterProperty") && call.access == PBCORE_PROPERTY_SET) ||
           writers.contains(call.function);
  }
  QList<MasterEngineCall> Writes(int32_t id = -1) const {
    QList<MasterEngineCall> found;
    for (const MasterEngineCall& call : calls) {
      if (IsWrite(call) && (id < 0 || call.id == id)) found.append(call);
    }
    return found;
  }
  int CountOf(const char* function) const {
    int n = 0;
    for (const MasterEngineCall& call : calls) n += call.function == QLatin1String(function) ? 1 : 0;
    return n;
  }
  void SetStatus(uint32_t value) { WriteRegistryKey(QStringLiteral("Status"), value, RegNumber); }
  uint32_t Status() const { return ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(); }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const MessageBoxRequest& box : boxes->shown) texts.append(box.text);
    return texts;
  }

  TestFolder folder;
  ScriptedMessageBoxes* boxes = nullptr;
  FakeBusView view;
  QList<MasterEngineCall> calls;
  std::unique_ptr<PropertyDPMaster> dialog;
  bool ready = false;
};
