// A project is unchanged from its load until the user changes it: opening a
// project file through the program, with its real bus views, catalog and
// load notes, writes nothing to the engine.
#include <QtTest>

#include "BusViewFixture.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"

namespace {

struct SlaveOfType {
  int32_t address;
  const char* gsd;
};

// A master system in the engine: the demo master at `masterAddress` and the
// slaves given, each with the modules its GSD file names first.
bool AddMasterSystem(int16_t n, int32_t masterAddress, const QList<SlaveOfType>& slaves) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) != 1) return false;
  if (core.PBCORE_AddMaster(n, masterAddress, QStringLiteral("Ferrix master")) != 1) return false;
  for (const SlaveOfType& slave : slaves) {
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(slave.gsd)) != 0) return false;
    if (core.PBCORE_AddSlave(n, slave.address, QStringLiteral("Station %1").arg(slave.address)) < 0) return false;
  }
  return true;
}

bool SetMaster(int16_t n, int32_t id, const QString& value) {
  return PbCore::Instance().PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_SET, value) >= 0;
}

}  // namespace

class ProjectOpenedTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QStringList notes_;

  // Saves what the engine holds as the program saves it, closes it and
  // answers the file.
  QString SaveAndClose(const QString& name) {
    const QString folder = fx_->fx->DataFolder() + QStringLiteral("/projects");
    QDir().mkpath(folder);
    TheOpenProject().Renaming(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
    if (!SaveProjectPath(-1)) return {};
    const QString path = TheOpenProject().Path();
    if (PbCore::Instance().PBCORE_Project_Changed() != 0) return {};
    CloseProjectWindows(-1);
    BusViewFixture::ClearEngine();
    return path;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    notes_.clear();
    SetLoadInfoWindow([this](const QStringList& lines) { notes_ << lines; });
  }
  void cleanup() {
    SetLoadInfoWindow(nullptr);
    CloseProjectWindows(-1);
    fx_.reset();
  }

  // Every station type of the demo catalog, and the masters of each profile
  // and of hot standby, in projects the program saved.
  void anOpenedProjectIsUnchanged_data() {
    QTest::addColumn<QList<SlaveOfType>>("slaves");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("hotStandby");
    QTest::addColumn<int>("masterSystems");
    for (const char* gsd : {"ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"})
      QTest::newRow(gsd) << QList<SlaveOfType>{{3, gsd}} << QString() << QString() << 1;
    const QList<SlaveOfType> all{{3, "ZEP0B10.GSD"}, {4, "ZEP0B11.GSD"}, {5, "ZEP0B12.GSD"}, {6, "ZEP0B13.GSD"}};
    QTest::newRow("every type, two master systems") << all << QString() << QString() << 2;
    QTest::newRow("master alone") << QList<SlaveOfType>{} << QString() << QString() << 1;
    QTest::newRow("multi-master profile") << all << QStringLiteral("1") << QString() << 1;
    QTest::newRow("profile 2") << all << QStringLiteral("2") << QString() << 1;
    QTest::newRow("hot-standby master") << all << QString() << QStringLiteral("1") << 1;
  }
  void anOpenedProjectIsUnchanged() {
    QFETCH(QList<SlaveOfType>, slaves);
    QFETCH(QString, profile);
    QFETCH(QString, hotStandby);
    QFETCH(int, masterSystems);
    for (int16_t n = 1; n <= masterSystems; ++n) {
      QVERIFY(AddMasterSystem(n, n, slaves));
      if (!profile.isEmpty()) QVERIFY(SetMaster(n, PBMASTER_PROFILE, profile));
      if (!hotStandby.isEmpty()) QVERIFY(SetMaster(n, PBMASTER_HOT_STANDBY, hotStandby));
    }
    const QString path = SaveAndClose(QStringLiteral("Plant"));
    QVERIFY(!path.isEmpty());
    const QByteArray saved = [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Opened as the recent list opens it.
    fx_->fx->SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), fx_->main));
    QCOMPARE(WindowRegistry::Instance().OfType<BusViewForm>().size(), masterSystems);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    // Nor once the window has settled and each view has been the active one.
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>()) {
      fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
      QTest::qWait(50);
    }
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    QCOMPARE(ProjectDiffersFromFile(), 0);
    QVERIFY(notes_.isEmpty());
    // Nothing to save: commands that use the file ask nothing.
    QCOMPARE(AskSaveProject(5, fx_->main), int16_t(6));
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
    // And a save writes the file as it was.
    QVERIFY(SaveProjectPath(-1));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
  }
};

QTEST_MAIN(ProjectOpenedTest)
#include "test_project_opened.moc"
