// The simulated router's path selection through its own dialog, answered as a
// user would, in a running application: the paths it offers, the one it opens
// on, OK on either kind of path, Cancel, a caller off the GUI thread; and the
// router answering without a dialog where there is none to show.
#include <dlfcn.h>

#include <QApplication>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PathDialogScript.h"
#include "simcontrol.h"
#include "zepmaker.h"
#include "zeppathdialog.h"

namespace {

namespace fs = std::filesystem;

std::string BinDir() {
  const char* dir = std::getenv("TRELLAN_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

fs::path ConfigFile() {
  return fs::path(std::getenv("XDG_CONFIG_HOME")) / "trellan" / "simulator-paths.ini";
}

void WriteConfig(const std::string& text) {
  fs::create_directories(ConfigFile().parent_path());
  std::ofstream(ConfigFile()) << text;
}

// One loaded copy of the router, as the link library calls it.
struct Router {
  explicit Router(const std::string& file) {
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    userSelect = reinterpret_cast<decltype(userSelect)>(dlsym(library, "TP_UserSelectPath"));
    destroy = reinterpret_cast<decltype(destroy)>(dlsym(library, "TP_DestroyPath"));
    if (auto reset = reinterpret_cast<SIM_ResetModules_t>(dlsym(library, "SIM_ResetModules"))) reset();
  }
  ~Router() {
    if (library != nullptr) dlclose(library);
  }
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  void* library = nullptr;
  uint32_t (*userSelect)(uint32_t*, int32_t*, TpHandle*) = nullptr;
  uint32_t (*destroy)(TpHandle) = nullptr;
};

struct Selection {
  uint32_t status = 0xFFFF;
  uint32_t type = TP_PATH_ANY;
  int32_t id = 0;
  TpHandle handle = nullptr;
};

Selection UserSelect(Router& router, int32_t entryId = 0, uint32_t entryType = TP_PATH_ANY) {
  Selection s;
  s.type = entryType;
  s.id = entryId;
  s.status = router.userSelect(&s.type, &s.id, &s.handle);
  return s;
}

const QStringList kDefaultRows = {QStringLiteral("1|Simulated Ferrix-M (parallel)|Driver"),
                                  QStringLiteral("2|Simulated Ferrix-M (serial)|Serial")};

// Taken before the application exists (see main).
Selection g_withoutApplication;
bool g_companionLoadedWithoutApplication = true;

}  // namespace

class PathDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Router> router_;

 private slots:
  void initTestCase() {
    router_ = std::make_unique<Router>(BinDir() + "/libzeptprtr.so");
    QVERIFY2(router_->library != nullptr, dlerror());
    QVERIFY(router_->userSelect != nullptr && router_->destroy != nullptr);
  }
  void init() { fs::remove(ConfigFile()); }
  void cleanupTestCase() {
    fs::remove(ConfigFile());
    router_.reset();
  }

  void answersWithoutADialogBeforeAnApplicationRuns() {
    QCOMPARE(g_withoutApplication.status, 0u);
    QCOMPARE(g_withoutApplication.id, 1);
    QCOMPARE(g_withoutApplication.type, TP_PATH_DRIVER);
    // Nothing of the toolkit was brought into the process for it.
    QVERIFY(!g_companionLoadedWithoutApplication);
  }

  void okOrCancelInTheDialog_data() {
    QTest::addColumn<int32_t>("answer");
    QTest::addColumn<uint32_t>("status");
    QTest::addColumn<int32_t>("id");
    QTest::addColumn<uint32_t>("type");
    QTest::newRow("OK on the serial path") << 2 << 0u << 2 << TP_PATH_SERIAL;
    QTest::newRow("OK on the driver path") << 1 << 0u << 1 << TP_PATH_DRIVER;
    QTest::newRow("Cancel") << 0 << TP_ERR_ABORTED << 0 << TP_PATH_ANY;
  }
  void okOrCancelInTheDialog() {
    QFETCH(int32_t, answer);
    QFETCH(uint32_t, status);
    QFETCH(int32_t, id);
    QFETCH(uint32_t, type);
    PathDialogScript user(answer);
    const Selection s = UserSelect(*router_);
    QVERIFY(user.shown);
    QVERIFY2(!user.leftOpen, "the dialog stayed open after the answer");
    QVERIFY(user.applicationModal);
    QVERIFY(user.onGuiThread);
    QCOMPARE(user.rows, kDefaultRows);
    QCOMPARE(user.preselected, 1);  // the router's current choice
    QCOMPARE(s.status, status);
    QCOMPARE(s.id, id);
    QCOMPARE(s.type, type);
    if (status == 0) {
      QVERIFY(s.handle != nullptr);
      QCOMPARE(router_->destroy(s.handle), 0u);
    } else {
      QVERIFY(s.handle == nullptr);
    }
  }

  // Cancelled each time, so the caller's identifier shows it is left alone.
  void offersTheConfiguredPathsOpenOnTheCurrentOne_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<int32_t>("entryId");
    QTest::addColumn<uint32_t>("entryType");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int32_t>("preselected");
    const QString three = QStringLiteral(
        "[Router]\nSelected=7\n[Path3]\nType=serial\nName=Line <A> & B\n[Path7]\nType=driver\nName=Card 7\n"
        "[Path9]\nType=serial\n");
    const QStringList threeRows = {QStringLiteral("3|Line <A> & B|Serial"), QStringLiteral("7|Card 7|Driver"),
                                   QStringLiteral("9|Simulated path 9|Serial")};
    QTest::newRow("the configured choice") << three << 0 << TP_PATH_ANY << threeRows << 7;
    QTest::newRow("the caller's path") << three << 9 << TP_PATH_ANY << threeRows << 9;
    QTest::newRow("a caller's path that is not configured") << three << 5 << TP_PATH_ANY << threeRows << 7;
    QTest::newRow("serial paths only") << three << 0 << TP_PATH_SERIAL << QStringList{threeRows[0], threeRows[2]} << 3;
    QTest::newRow("no configuration") << QString() << 0 << TP_PATH_ANY << kDefaultRows << 1;
  }
  void offersTheConfiguredPathsOpenOnTheCurrentOne() {
    QFETCH(QString, config);
    QFETCH(int32_t, entryId);
    QFETCH(uint32_t, entryType);
    QFETCH(QStringList, rows);
    QFETCH(int32_t, preselected);
    if (!config.isEmpty()) WriteConfig(config.toStdString());
    PathDialogScript user(0);
    const Selection s = UserSelect(*router_, entryId, entryType);
    QVERIFY(user.shown);
    QCOMPARE(user.rows, rows);
    QCOMPARE(user.preselected, preselected);
    QCOMPARE(s.status, TP_ERR_ABORTED);
    QCOMPARE(s.id, entryId);
    QCOMPARE(s.type, entryType);
  }

  // Opened on no row (the caller's path is not among those offered): OK is
  // enabled exactly while a row is selected, and a click on it while it is
  // not closes nothing; the row selected at last is the answer.
  void okStandsForASelectedRow() {
    void* companion = dlopen((BinDir() + "/" ZEP_PATH_DIALOG_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(companion != nullptr, dlerror());
    auto run = reinterpret_cast<ZepPathDialog_Run_t>(dlsym(companion, "ZepPathDialog_Run"));
    QVERIFY(run != nullptr);
    const ZepDialogPath paths[] = {{1, TP_PATH_DRIVER, "Card"}, {2, TP_PATH_SERIAL, "Line"}};
    QStringList seen;  // what the user met, step by step
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, this, [&] {
      QDialog* dialog = ShownPathDialog();
      if (dialog == nullptr) return;
      user.stop();
      auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("pathList"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
      QPushButton* ok = buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr;
      if (list == nullptr || ok == nullptr) return dialog->reject();
      const auto step = [&](const char* what) {
        seen << QStringLiteral("%1: %2 selected, OK %3, %4")
                    .arg(QLatin1String(what))
                    .arg(list->selectedItems().size())
                    .arg(ok->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                    .arg(dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
      };
      step("opened");
      QTest::mouseClick(ok, Qt::LeftButton);
      ok->click();
      step("OK clicked");
      const QRect second = list->visualItemRect(list->topLevelItem(1));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
      step("second row clicked");
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
      step("second row clicked with Ctrl");
      QTest::mouseClick(ok, Qt::LeftButton);
      step("OK clicked");
      list->topLevelItem(0)->setSelected(true);
      step("first row selected");
      QTest::mouseClick(ok, Qt::LeftButton);
      step("OK clicked");
      // The user leaves a dialog that is still open, so that the steps are
      // compared rather than the test waiting in the dialog until it is cut off.
      if (dialog->isVisible()) {
        seen << QStringLiteral("left open, closed by the test");
        dialog->reject();
      }
    });
    user.start();
    int32_t chosen = 42;
    const int32_t result = run(paths, 2, 5, &chosen, 1000);
    // Compared as one text, so that a failure shows the steps that differ.
    const QStringList expected = {QStringLiteral("opened: 0 selected, OK disabled, open"),
                                  QStringLiteral("OK clicked: 0 selected, OK disabled, open"),
                                  QStringLiteral("second row clicked: 1 selected, OK enabled, open"),
                                  QStringLiteral("second row clicked with Ctrl: 0 selected, OK disabled, open"),
                                  QStringLiteral("OK clicked: 0 selected, OK disabled, open"),
                                  QStringLiteral("first row selected: 1 selected, OK enabled, open"),
                                  QStringLiteral("OK clicked: 1 selected, OK enabled, closed")};
    QCOMPARE(seen.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    QCOMPARE(result, static_cast<int32_t>(ZEP_PATH_DIALOG_OK));
    QCOMPARE(chosen, 1);
    dlclose(companion);
  }

  void aCallerOffTheGuiThreadGetsTheDialogOnIt() {
    PathDialogScript user(2);
    Selection s;
    std::atomic<bool> done = false;
    std::thread caller([&] {
      s = UserSelect(*router_);
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
    caller.join();
    QVERIFY(user.shown);
    QVERIFY(user.onGuiThread);
    QCOMPARE(s.status, 0u);
    QCOMPARE(s.id, 2);
    QCOMPARE(s.type, TP_PATH_SERIAL);
    QCOMPARE(router_->destroy(s.handle), 0u);
  }

  // The GUI thread busy with something else (in the program: waiting for the
  // engine's lock, which the caller holds): the caller gives up instead of
  // both waiting for ever, and the dialog does not turn up afterwards.
  void aCallerOffTheGuiThreadGivesUpWhenItIsNotTakenUp() {
    void* companion = dlopen((BinDir() + "/" ZEP_PATH_DIALOG_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(companion != nullptr, dlerror());
    auto run = reinterpret_cast<ZepPathDialog_Run_t>(dlsym(companion, "ZepPathDialog_Run"));
    QVERIFY(run != nullptr);
    const ZepDialogPath paths[] = {{1, TP_PATH_DRIVER, "Card"}, {2, TP_PATH_SERIAL, "Line"}};
    int32_t chosen = 42;
    int32_t result = -1;
    std::thread caller([&] { result = run(paths, 2, 1, &chosen, 20); });
    caller.join();  // the GUI thread takes no events meanwhile
    QCOMPARE(result, static_cast<int32_t>(ZEP_PATH_DIALOG_GUI_BUSY));
    QCOMPARE(chosen, 42);
    PathDialogScript user(0);
    QTest::qWait(100);
    QVERIFY(!user.shown);
    dlclose(companion);
  }

  void answersWithoutADialogWhenThereIsNoneToShow_data() {
    QTest::addColumn<bool>("switchedOff");
    QTest::newRow("companion library missing") << false;
    QTest::newRow("switched off for unattended runs") << true;
  }
  void answersWithoutADialogWhenThereIsNoneToShow() {
    QFETCH(bool, switchedOff);
    std::unique_ptr<Router> copy;
    Router* router = router_.get();
    if (switchedOff) {
      qputenv("TRELLAN_SIMULATOR_NO_DIALOG", "1");
    } else {
      // A router alone in a folder of its own.
      const fs::path dir = fs::path(std::getenv("HOME")) / "router-alone";
      fs::remove_all(dir);
      fs::create_directories(dir);
      fs::copy_file(fs::path(BinDir()) / "libzeptprtr.so", dir / "libzeptprtr.so");
      copy = std::make_unique<Router>((dir / "libzeptprtr.so").string());
      QVERIFY2(copy->library != nullptr, dlerror());
      router = copy.get();
    }
    WriteConfig("[Router]\nSelected=2\n[Path1]\nType=driver\n[Path2]\nType=driver\n");
    PathDialogScript user(0);  // would cancel a dialog, were there one
    const Selection s = UserSelect(*router);
    qunsetenv("TRELLAN_SIMULATOR_NO_DIALOG");
    QVERIFY(!user.shown);
    QCOMPARE(s.status, 0u);
    QCOMPARE(s.id, 2);
    QCOMPARE(s.type, TP_PATH_DRIVER);
    QCOMPARE(router->destroy(s.handle), 0u);
  }
};

int main(int argc, char** argv) {
  // The tests' switch that keeps the dialog away is for other tests.
  qunsetenv("TRELLAN_SIMULATOR_NO_DIALOG");
  {
    Router router(BinDir() + "/libzeptprtr.so");
    if (router.userSelect != nullptr) {
      g_withoutApplication = UserSelect(router);
      if (g_withoutApplication.status == 0) router.destroy(g_withoutApplication.handle);
    }
    const std::string companion = BinDir() + "/" ZEP_PATH_DIALOG_LIBRARY;
    void* loaded = dlopen(companion.c_str(), RTLD_NOW | RTLD_NOLOAD);
    g_companionLoadedWithoutApplication = loaded != nullptr;
    if (loaded != nullptr) dlclose(loaded);
  }
  QApplication app(argc, argv);
  PathDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_path_dialog.moc"
