// The running main window with the built engine and the shipped GSD files,
// master systems put straight into the engine, a bus view stand-in that
// records what the slave dialog does to it, and a trace of the engine calls.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QStringList>
#include <QtTest>

#include <memory>

#include "MainWindowFixture.h"
#include "catalog/TreLLANCatalog.h"
#include "dialogs/slave/SlaveDialogHost.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "pbcore.h"
#include "services/PbCore.h"

inline constexpr const char* kMasterGsd = "ZEPF0A1C.GSD";
inline constexpr const char* kIoGsd = "ZEP0B10.GSD";       // SYNC and FREEZE, three parameters
inline constexpr const char* kDriveGsd = "ZEP0B12.GSD";    // DP-V1, SYNC and FREEZE
inline constexpr const char* kEncoderGsd = "ZEP0B13.GSD";  // FREEZE only

class RecordingHost : public SlaveDialogHost {
 public:
  QWidget window;
  int16_t hotStandby = 0;
  QStringList calls;
  QWidget* HostWindow() override { return &window; }
  int16_t HotStandbyActive() const override { return hotStandby; }
  void SetHotStandbyActive(int16_t value) override {
    hotStandby = value;
    calls << QStringLiteral("HotStandby %1").arg(value);
  }
  void RenameStation(int pictureIndex, int32_t address, const QString& name) override {
    calls << QStringLiteral("Rename %1 %2 %3").arg(pictureIndex).arg(address).arg(name);
  }
  void ShowStationName(const QString& caption, const QString& toolTip) override {
    calls << QStringLiteral("Label %1|%2").arg(caption, toolTip);
  }
  void MoveStationRow(int32_t from, int32_t to) override { calls << QStringLiteral("Move %1 %2").arg(from).arg(to); }
  void SetStationRowName(int32_t address, const QString& name) override {
    calls << QStringLiteral("RowName %1 %2").arg(address).arg(name);
  }
  void SetStationRowComment(int32_t address, const QString& comment) override {
    calls << QStringLiteral("RowComment %1 %2").arg(address).arg(comment);
  }
};

// Every engine call by name; a call whose transfer text is not the blank room
// of a read is marked as a write ("PBCORE_GetSetSlaveProperty=text").
class EngineTrace {
 public:
  EngineTrace() {
    PbCore::Instance().SetResultOverride([this](const char* name) -> std::optional<int32_t> {
      const QString call = QString::fromLatin1(name);
      const QString text = PbCore::Instance().TransferText();
      if (call.startsWith(QLatin1String("PBCORE_GetSet")) && !text.trimmed().isEmpty() &&
          text.size() != PbCore::kCapacity)
        calls << call + QLatin1Char('=') + text;
      else
        calls << call;
      if (auto it = refusals.find(call); it != refusals.end()) return it->second;
      return std::nullopt;
    });
  }
  ~EngineTrace() { PbCore::Instance().SetResultOverride(nullptr); }
  // Calls that change the project.
  QStringList Writes() const {
    static const QStringList kWriters = {
        QStringLiteral("PBCORE_SaveUserPrmDataProperties"), QStringLiteral("PBCORE_UndoUserPrmDataModifications"),
        QStringLiteral("PBCORE_SetModuleUserPrmData"), QStringLiteral("PBCORE_SetUserPrmDataStructureValue"),
        QStringLiteral("PBCORE_MoveSlave")};
    QStringList writes;
    for (const QString& c : calls) {
      if (c.contains(QLatin1Char('=')) || kWriters.contains(c)) writes << c;
    }
    return writes;
  }
  QStringList calls;
  std::map<QString, int32_t> refusals;
};

class SlaveDialogFixture {
 public:
  SlaveDialogFixture() {
    fx = std::make_unique<MainWindowFixture>();
    InstallDeviceCatalog();
    main = fx->Start();
    ClearEngine();
  }
  ~SlaveDialogFixture() {
    ClearEngine();
    fx.reset();
  }
  static void ClearEngine() {
    for (int n = 1; n <= 16; ++n) PbCore::Instance().PBCORE_RemMaster(n);
  }
  static void AddMaster(int32_t n, int32_t address) {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kMasterGsd)) >= 0);
    QCOMPARE(core.PBCORE_AddMaster(n, address, QStringLiteral("Ferrix master")), 1);
  }
  static void AddSlave(int32_t n, int32_t address, const char* gsd, const QString& name) {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(gsd)) >= 0);
    QVERIFY(core.PBCORE_AddSlave(n, address, name) >= 0);
  }
  // A property of the slave at `address`, read back from the engine.
  static QString SlaveValue(int32_t n, int32_t address, int32_t id) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SetActiveSlave(n, address) < 0) return QStringLiteral("<no slave>");
    if (core.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, QString(PbCore::kCapacity, QLatin1Char(' '))) < 0)
      return QStringLiteral("<refused>");
    return core.TransferText();
  }
  // What the monitor cycle of a bus view online does for each station four
  // times a second: it reads the station's diagnosis, which makes that
  // station the engine's current slave.
  static void PollDiagnosis(int32_t address) {
    int32_t state = PBCORE_SLAVE_DIAG_STATE_ONLY;
    PbCore::Instance().PBCORE_GetSlaveDiag(address, &state, QString());
  }
  static QString UserPrmBytes(int32_t n, int32_t address) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SetActiveSlave(n, address) < 0) return QStringLiteral("<no slave>");
    core.PBCORE_GetModuleUserPrmData(0, QString(PbCore::kCapacity, QLatin1Char(' ')));
    return core.TransferText();
  }

  std::unique_ptr<MainWindowFixture> fx;
  TreLLAN* main = nullptr;
};

// Opens the choice editor of parameter `row` and drops its list down as a
// user does (Alt+Down): the open list, nullptr when the editor did not take
// the focus or the list did not open.
inline QAbstractItemView* DropDownChoices(UserPrmEditor& editor, int row) {
  editor.OpenValueEditor(row);
  QComboBox* combo = editor.LVCombo;
  if (!combo->hasFocus()) return nullptr;
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* list = combo->view();
  return QTest::qWaitFor([list] { return list->isVisible(); }) ? list : nullptr;
}
