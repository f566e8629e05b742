// The start-up window: load sequence, its single tick and its three ends.
#include <QDialog>
#include <QProgressBar>
#include <QtTest>

#include "Patience.h"
#include "SplashScreen.h"
#include "TestFolder.h"
#include "services/MessageBoxes.h"
#include "services/Processes.h"
#include "services/WindowRegistry.h"

namespace {

// Stands in for the system's process list, so a test decides which programs seem to run. The three
// Self methods and List() agree on user 1000 and on the folder /opt/trellan, so a listed name
// equal to selfName yields the very path that SelfExecutable() answers.
class ListedProcesses : public ProcessControl {
 public:
  // This user's processes, each running the program file of its name in one
  // folder; this program is the one named selfName.
  QStringList names;
  QString selfName = QStringLiteral("trellan");
  // Pids count up from 1 in the order of names. A name given twice becomes two entries with the
  // same path and different pids, which is how a test lists a second running copy.
  std::vector<ProcessEntry> List() override {
    std::vector<ProcessEntry> list;
    pid_t pid = 1;
    for (const QString& name : names) list.push_back({pid++, 1000, name, QStringLiteral("/opt/trellan/") + name});
    return list;
  }
  pid_t SelfPid() override { return 1; }
  uid_t SelfUid() override { return 1000; }
  QString SelfExecutable() override { return QStringLiteral("/opt/trellan/") + selfName; }
  bool Terminate(pid_t) override { return false; }
  // Does nothing, so a start that ends its own process leaves the test run alive.
  void ExitSelf(int) override {}
};

// Calls the timer's slot by name and at once, without the 500 ms wait. The splash lives in the
// calling thread, so the slot has finished when this returns. A renamed slot makes invokeMethod
// answer false and fails the test.
void Tick(SplashScreen& splash) {
  QVERIFY(QMetaObject::invokeMethod(&splash, "TimerSplash_Timer"));
}

}  // namespace

class SplashTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;
  // Borrowed: the object belongs to the process control set in init(), so this pointer is good
  // only until cleanup() replaces it.
  ListedProcesses* processes_ = nullptr;
  int mainWindowsShown_ = 0;

  // Takes `show` as a whole XML element, so that an empty value leaves the key out altogether,
  // which is a different case from an element without text. The vendor goes in unescaped and must
  // be valid XML text.
  void WriteSettings(const QByteArray& show, const QByteArray& vendor = "ZEP Automation") {
    folder_->WriteSettings(
        "<TrellanTitel>Ferrix Trellan</TrellanTitel><Vendor>" + vendor + "</Vendor><DLLName>libqvmlink.so</DLLName>" +
        show + "<SplashScreen>/Pictures/Splash.png</SplashScreen><LogoBitmap>/Pictures/Logo.png</LogoBitmap>");
    QFile::copy(BuiltProgramFolder() + QStringLiteral("/Pictures/Splash.png"),
                folder_->Path() + QStringLiteral("/Pictures/Splash.png"));
  }

 private slots:
  void init() {
    QApplication::setApplicationName(QStringLiteral("Trellan"));
    // Hiding or closing the splash may close the last window, and Qt would then ask the
    // application to quit in the middle of a test.
    QApplication::setQuitOnLastWindowClosed(false);
    folder_ = std::make_unique<TestFolder>();
    // QFile::copy creates no folders, so WriteSettings() needs this one to exist beforehand.
    QDir(folder_->Path()).mkpath(QStringLiteral("Pictures"));
    boxes_ = &ScriptMessageBoxes();
    auto control = std::make_unique<ListedProcesses>();
    // The plain pointer has to be taken before the move below empties `control`.
    processes_ = control.get();
    processes_->names = {QStringLiteral("bash"), QStringLiteral("trellan")};
    SetProcessControl(std::move(control));
    mainWindowsShown_ = 0;
    // Counts the hand-over instead of building a main window. Tests that need to look inside the
    // hand-over set their own function and must count there themselves.
    SplashScreen::SetShowMainWindow([this] { ++mainWindowsShown_; });
    WindowRegistry::Instance().ClearForTests();
  }
  void cleanup() {
    SetProcessControl(nullptr);
    folder_.reset();
  }

  void editionFromVendor_data() {
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<int>("oem");
    QTest::addColumn<QString>("process");
    QTest::newRow("standard") << "ZEP Automation" << 0 << "Trellan.exe";
    QTest::newRow("at the start") << "Varnex GmbH" << 100 << "Plantdesk2.exe";
    QTest::newRow("inside") << "by Varnex" << 100 << "Plantdesk2.exe";
    // The vendor word is matched anywhere in the text but with its exact case, so this row stays
    // the standard edition.
    QTest::newRow("other case") << "VARNEX GmbH" << 0 << "Trellan.exe";
    QTest::newRow("empty") << "" << 0 << "Trellan.exe";
  }
  void editionFromVendor() {
    QFETCH(QString, vendor);
    QFETCH(int, oem);
    QFETCH(QString, process);
    const Edition edition = EditionFromVendor(vendor);
    QCOMPARE(int(edition.oemVariant), oem);
    QCOMPARE(edition.processName, process);
  }

  void missingSettingsEndTheStart() {
    SplashScreen splash;
    QVERIFY(!splash.LoadWindow());
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(boxes_->shown[0].text.startsWith(QStringLiteral("Error on loading XML-file:  ")));
    // The path, then on a line of its own the system's reason.
    const QStringList lines = boxes_->shown[0].text.split(QChar(13));
    // Two parts mean exactly one carriage return in the message.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral("/XML/Trellan.xml")));
    QVERIFY(!lines[1].isEmpty());
    QVERIFY(!splash.isVisible());
    // With the timer stopped no later tick can hand over to the main window after the failed load.
    QCOMPARE(splash.findChild<QTimer*>(QStringLiteral("TimerSplash"))->isActive(), false);
    QCOMPARE(mainWindowsShown_, 0);
  }

  void pictureShownOnlyForExactlyOne_data() {
    QTest::addColumn<QByteArray>("show");
    QTest::addColumn<bool>("visible");
    QTest::newRow("1") << QByteArray("<ShowSplashScreen>1</ShowSplashScreen>") << true;
    // A missing key counts as 1, while an empty element does not.
    QTest::newRow("absent") << QByteArray() << true;
    QTest::newRow("0") << QByteArray("<ShowSplashScreen>0</ShowSplashScreen>") << false;
    QTest::newRow("empty") << QByteArray("<ShowSplashScreen></ShowSplashScreen>") << false;
    // The text is compared untrimmed, so a leading blank is enough to hide the picture.
    QTest::newRow("blank 1") << QByteArray("<ShowSplashScreen> 1</ShowSplashScreen>") << false;
  }
  void pictureShownOnlyForExactlyOne() {
    QFETCH(QByteArray, show);
    QFETCH(bool, visible);
    WriteSettings(show);
    SplashScreen splash;
    QVERIFY(splash.LoadWindow());
    QCOMPARE(splash.isVisible(), visible);
    QCOMPARE(splash.windowTitle(), QString());
    QCOMPARE(Globals().XmlRoot, QStringLiteral("/TRELLAN"));
    auto* image = splash.findChild<QLabel*>(QStringLiteral("Image1"));
    // A hidden window has no pixmap, yet the size checks below expect the same 505 by 277 for it.
    QCOMPARE(!image->pixmap().isNull(), visible);
    QCOMPARE(image->size(), splash.size());
    QCOMPARE(splash.size(), QSize(505, 277));
    // Whether shown or hidden, the window waits for its one tick.
    auto* timer = splash.findChild<QTimer*>(QStringLiteral("TimerSplash"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
  }

  void tickHandsOverToTheMainWindowOnce() {
    WriteSettings("<ShowSplashScreen>1</ShowSplashScreen>");
    SplashScreen splash;
    QVERIFY(splash.LoadWindow());
    // Nothing is read before the tick.
    QCOMPARE(Globals().InterfaceDllName, QString());
    // Here the real timer fires through the event loop, unlike in the tests that call Tick().
    QTRY_COMPARE_WITH_TIMEOUT(mainWindowsShown_, 1, kPatience);
    QCOMPARE(Globals().VendorName, QStringLiteral("ZEP Automation"));
    QCOMPARE(Globals().InterfaceDllName, QStringLiteral("libqvmlink.so"));
    QCOMPARE(Globals().OemVariant, int16_t(0));
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.findChild<QTimer*>(QStringLiteral("TimerSplash"))->isActive());
    QVERIFY(!WindowRegistry::Instance().Contains(&splash));
    QVERIFY(boxes_->shown.isEmpty());
    // Longer than the 500 ms interval, so a timer still running would have handed over a second
    // time.
    QTest::qWait(600);
    QCOMPARE(mainWindowsShown_, 1);
  }

  // While the main window loads, the start-up window stays and shows the
  // progress the load tells; it gives way to the first other window that
  // shows (a message or the main window) and closes with the hand-over.
  void handOverShowsTheLoadProgressUntilAnotherWindowShows() {
    WriteSettings("<ShowSplashScreen>1</ShowSplashScreen>");
    SplashScreen splash;
    QVERIFY(splash.LoadWindow());
    auto* bar = splash.findChild<QProgressBar*>(QStringLiteral("LoadProgress"));
    QVERIFY(bar != nullptr);
    SplashScreen::ShowStartupLoadProgress(300);  // no hand-over yet: not shown
    QVERIFY(!bar->isVisible());
    // The starting values are the opposite of what is expected below, so a hand-over function that
    // never runs fails the test.
    struct Seen {
      bool splashVisible = false, barVisible = false, afterMessage = true, listed = true;
      int value = -1;
    } seen;
    // The state is recorded inside the hand-over, because the splash is already closed when Tick()
    // returns.
    SplashScreen::SetShowMainWindow([&] {
      ++mainWindowsShown_;
      SplashScreen::ShowStartupLoadProgress(0);
      SplashScreen::ShowStartupLoadProgress(427);
      seen.splashVisible = splash.isVisible();
      seen.barVisible = bar->isVisible();
      // Not among the program's windows, which a project load may unload.
      seen.listed = WindowRegistry::Instance().Contains(&splash);
      seen.value = bar->value();
      QDialog message;
      message.show();
      seen.afterMessage = splash.isVisible();
      SplashScreen::ShowStartupLoadProgress(1000);  // hidden: nothing shows again
      // Keeps an earlier true, so the splash showing at either of the two moments fails the test.
      seen.afterMessage = seen.afterMessage || splash.isVisible();
    });
    Tick(splash);
    QCOMPARE(mainWindowsShown_, 1);
    QVERIFY(seen.splashVisible);
    QVERIFY(seen.barVisible);
    QVERIFY(!seen.listed);
    // Progress is told in thousandths and shown in hundredths with the rest cut off: 427 gives 42.
    QCOMPARE(seen.value, 42);
    QVERIFY(!seen.afterMessage);
    QVERIFY(!splash.isVisible());
    SplashScreen::ShowStartupLoadProgress(500);  // after the hand-over: nothing
    QVERIFY(!splash.isVisible());
  }

  // A start-up window that the settings hide shows no progress either.
  void hiddenStartupWindowShowsNoProgress() {
    WriteSettings("<ShowSplashScreen>0</ShowSplashScreen>");
    SplashScreen splash;
    QVERIFY(splash.LoadWindow());
    // Starts as true so that only a hand-over that really ran can clear it.
    bool shown = true;
    SplashScreen::SetShowMainWindow([&] {
      ++mainWindowsShown_;
      SplashScreen::ShowStartupLoadProgress(500);
      shown = splash.isVisible();
    });
    Tick(splash);
    QCOMPARE(mainWindowsShown_, 1);
    QVERIFY(!shown);
  }

  void anotherInstanceStopsTheStart() {
    WriteSettings("<ShowSplashScreen>0</ShowSplashScreen>", "Varnex GmbH");
    // The vendor below selects the edition whose process is Plantdesk2.exe, so this program and
    // its further copies carry that name in lower case and without the extension.
    processes_->selfName = QStringLiteral("plantdesk2");
    processes_->names = {QStringLiteral("trellan"), QStringLiteral("plantdesk2"), QStringLiteral("plantdesk2"),
                         QStringLiteral("plantdesk2")};
    SplashScreen splash;
    QVERIFY(splash.LoadWindow());
    Tick(splash);
    QCOMPARE(Globals().OemVariant, int16_t(100));
    QCOMPARE(boxes_->shown.size(), 1);
    // Two blanks follow a title that is present; without one, a single blank remains, as
    // missingKeysKeepFormerValues() checks.
    QCOMPARE(boxes_->shown[0].text, QStringLiteral("Ferrix Trellan  is running."));
    QCOMPARE(boxes_->shown[0].style, 0);
    QCOMPARE(boxes_->shown[0].title, QStringLiteral("Trellan"));
    QCOMPARE(mainWindowsShown_, 0);
  }

  void missingKeysKeepFormerValues() {
    folder_->WriteSettings("<ShowSplashScreen>0</ShowSplashScreen>");
    // Set before the load, so that the check after the tick can tell an untouched value from one
    // overwritten with an empty text.
    Globals().InterfaceDllName = QStringLiteral("kept");
    // Without a vendor the edition is the standard one, so the copies that stop this start are
    // named trellan.
    processes_->names = {QStringLiteral("trellan"), QStringLiteral("trellan"), QStringLiteral("trellan")};
    SplashScreen splash;
    QVERIFY(splash.LoadWindow());
    Tick(splash);
    QCOMPARE(Globals().InterfaceDllName, QStringLiteral("kept"));
    QCOMPARE(Globals().VendorName, QString());
    QCOMPARE(Globals().OemVariant, int16_t(0));
    // A missing title leaves it empty: one blank before the words.
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, QStringLiteral(" is running."));
  }
};

QTEST_MAIN(SplashTest)
#include "test_splash.moc"
