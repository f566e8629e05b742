// The windows a user waits for: the largest project (16 master systems of 125
// slaves with 8 modules each) opened from the command line as the start-up
// window ends, and through the main window's open path, until its title and
// first bus view are on the screen, and the slave and module properties
// dialogs of the demo project (the shipped demo GSD files as the simulator's
// demo bus has them) until they are on the screen, one station's with its
// designation and comment at the bound of a project's text, and a key typed
// into a comment box near that bound. Each figure is printed beside its goal.
// What a user does to many stations at once in a master system of 125
// stations of 8 modules, each against a goal of 1 s: the scan's adoption of
// 125 stations, the group overview's OK over them, a paste of a station, and
// the marks renewed after a change with the 16 views of the largest project
// open.
// Run: build-bench/bin/bench_windows (offscreen in a home of its own; a
// QT_QPA_PLATFORM of the caller's, e.g. xcb under Xvfb, is kept).
// (TRELLAN_BENCH_PROJECTS_DIR keeps the largest and the demo project there, to
// try them in the program).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "MaximalProject.h"
#include "ModuleDialogFixture.h"
#include "busview/BusViewForm.h"
#include "busview/LoadedProjectViews.h"
#include "busview/StationMarks.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/groups/GroupTabStrip.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "services/HeapTuning.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void PrintAgainstGoal(const char* what, const std::vector<double>& ms, double goal) {
  const double median = Median(ms);
  const double worst = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
  if (goal <= 0) {
    qInfo("%s: median %.1f ms, slowest %.1f ms of %d", what, median, worst, static_cast<int>(ms.size()));
    return;
  }
  qInfo("%s: median %.1f ms, slowest %.1f ms of %d (goal < %.0f ms): %s", what, median, worst,
        static_cast<int>(ms.size()), goal, median < goal ? "met" : "MISSED");
}

// The largest project saved once in a folder with the slave's GSD file and a
// master GSD file under the name the project gives its masters.
QString LargestProject() {
  static QTemporaryDir scratch(qEnvironmentVariableIsEmpty("TRELLAN_BENCH_PROJECTS_DIR")
                                   ? QDir::tempPath() + QStringLiteral("/bench-windows-XXXXXX")
                                   : qEnvironmentVariable("TRELLAN_BENCH_PROJECTS_DIR") +
                                         QStringLiteral("/plant-XXXXXX"));
  scratch.setAutoRemove(qEnvironmentVariableIsEmpty("TRELLAN_BENCH_PROJECTS_DIR"));
  static QString path;
  if (path.isEmpty()) {
    const std::string folder = scratch.path().toStdString();
    path = QString::fromStdString(bench::SaveMaximalProject(TRELLAN_GSD_REAL_DIR, folder, bench::kMasters));
    QFile::copy(BuiltProgramFolder() + QStringLiteral("/GSD/ZEPF0A1C.GSD"),
                scratch.path() + QStringLiteral("/GSD/ferrixm.gsd"));
  }
  return path;
}

// The demo project: the demo master and the stations of the simulator's demo bus.
void BuildDemoProject(ModuleDialogFixture& fx) {
  SlaveDialogFixture::AddMaster(1, 2);
  SlaveDialogFixture::AddSlave(1, 3, kIoGsd, QStringLiteral("ZIO 16DI/16DO compact"));
  fx.AddModularSlave(4, kModularGsd, {kDi16, kDo8, kAi2});
  SlaveDialogFixture::AddSlave(1, 5, kDriveGsd, QStringLiteral("ZDRIVE 400 inverter"));
  SlaveDialogFixture::AddSlave(1, 6, kEncoderGsd, QStringLiteral("ZENC 25 multi-turn"));
  const QString keep = qEnvironmentVariable("TRELLAN_BENCH_PROJECTS_DIR");
  if (!keep.isEmpty()) {
    // Saved with the build's own catalog folder, which the program opens.
    PbCore::Instance().PBCORE_SaveXML(keep + QStringLiteral("/Demo.xml@") + BuiltProgramFolder() +
                                      QStringLiteral("/GSD@2.1.0"));
  }
}

// The scan's records of a full master system of the demo catalog's modular
// station with 8 modules each (8 input and 8 output bytes a station, so that
// all 125 fit the demo master's memory areas): addresses 0 and 2 to 125.
QStringList ScannedFullBus() {
  const QString modules = QStringLiteral(
      "DI 8 x DC 24 V@DI 16 x DC 24 V@DO 8 x DC 24 V / 0.5 A@DO 16 x DC 24 V / 0.5 A@AI 2 x U/I 12 bit@"
      "AO 2 x U/I 12 bit@DI 8 x DC 24 V@DO 8 x DC 24 V / 0.5 A");
  QStringList records;
  for (int address = 0; address <= 125; ++address) {
    if (address == 1) continue;  // the master's
    records << QStringLiteral("ZEP0B11.GSD@%1@0x0B11@ZIO-M modular station@0@").arg(address) + modules;
  }
  return records;
}

// A main window with a new project of the demo master in its one bus view.
// The engine lives as long as the process, and File > New beside no other
// view takes over what it holds: the master systems an earlier run left go
// first, as a window closed by the user takes its own along.
BusViewForm* NewProjectWithMaster(MainWindowFixture& fx) {
  for (int32_t n = 1; n <= bench::kMasters; ++n) PbCore::Instance().PBCORE_RemMaster(n);
  InstallDeviceCatalog();
  TreLLAN* main = fx.Start();
  InstallBusView();
  if (main == nullptr) return nullptr;
  main->Sel_ArrangeIcons = false;
  main->MenuFileNew_Click();
  auto* view = qobject_cast<BusViewForm*>(main->bvf.data());
  if (view == nullptr) return nullptr;
  main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
  view->InnerProfibusFrame_OLEDragDrop(QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation"), 300, 300);
  return view->PartsForTests().NumberOfMaster == 1 ? view : nullptr;
}

// Runs the events that a command leaves behind (the marks renewed once the
// command has returned, pictures repainted).
void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// The station's designation at the bound and its comment as given.
void GiveTextsAtTheBound(int address, const QString& comment) {
  PbCore& core = PbCore::Instance();
  core.PBCORE_SetActiveSlave(1, address);
  core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, QString(PBCORE_TEXT_BOUND, QLatin1Char('n')));
  core.PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_SET, comment);
}

// The processor time of the process so far, in ms: beside a wall time, it
// tells the program's own work from the time a busy machine kept it waiting.
double ProcessorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Shows a dialog as exec() would and waits until it is on the screen.
void ShowAndSettle(QDialog& dialog) {
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QCoreApplication::processEvents();
}

}  // namespace

class WindowsBenchmark;

// Where the opening of a dialog goes: building its controls (the
// constructor), reading the engine's data and filling the controls and
// parameter lists (GetDataFromMainForm; the GSD file was read when the
// project was), and showing it until it is on the screen.
struct Laps {
  std::array<std::vector<double>, 3> ms;
  qint64 last = 0;
  void Lap(size_t phase, const QElapsedTimer& timer) {
    const qint64 now = phase == 0 ? timer.nsecsElapsed() : timer.nsecsElapsed() - last;
    ms[phase].push_back(static_cast<double>(now) / 1e6);
    last = timer.nsecsElapsed();
  }
  void KeepIn(WindowsBenchmark& bench, const QString& what);
};

class WindowsBenchmark : public QObject {
  Q_OBJECT
  friend struct Laps;

  // The times of the last run of each benchmark row, printed at the end
  // (Qt Test runs a benchmark function again until its figure settles).
  std::map<QString, std::pair<std::vector<double>, double>> figures_;

  void Keep(const QString& what, const std::vector<double>& ms, double goal) { figures_[what] = {ms, goal}; }

  // Opens the largest project in a freshly started main window, from the
  // command line (the window made as the start-up window closes) or through
  // the File menu's open path once the window shows. Answers the time to the
  // title and the first bus view and to all bus views, in ms.
  static std::pair<double, double> OpenInFreshWindow(const QString& path, bool commandLine) {
    MainWindowFixture fx;
    InstallDeviceCatalog();
    InstallBusView();
    // The title and the first bus view are on the screen; the project may
    // still be loading its other master systems.
    const auto firstShown = [] {
      const TreLLAN* main = TreLLAN::Instance();
      if (main == nullptr || !main->isVisible() || !main->windowTitle().contains(QLatin1String("Plant"))) return false;
      if (main->windowHandle() == nullptr || !main->windowHandle()->isExposed()) return false;
      const QList<QMdiSubWindow*> frames = main->MdiArea->subWindowList();
      return std::any_of(frames.begin(), frames.end(), [](QMdiSubWindow* frame) {
        return frame->isVisible() && qobject_cast<BusViewForm*>(frame->widget()) != nullptr;
      });
    };
    const auto allShown = [] {
      return WindowRegistry::Instance().OfType<BusViewForm>().size() == qsizetype{bench::kMasters};
    };
    QElapsedTimer timer;
    double first = -1;
    // The load lets the event loop turn once its first view shows.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (first < 0 && firstShown()) first = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    });
    TreLLAN* main = nullptr;
    if (commandLine) {
      // As the start-up window ends.
      probe.start();
      timer.start();
      main = fx.Start(path);
    } else {
      main = fx.Start();
      if (main == nullptr || !QTest::qWaitForWindowExposed(main)) return {-1, -1};
      probe.start();
      timer.start();
      main->OpenProjectWithPath(path);
    }
    if (main == nullptr) return {-1, -1};
    if (!QTest::qWaitFor(firstShown, 60000)) return {-1, -1};
    if (first < 0) first = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    probe.stop();
    if (!QTest::qWaitFor(allShown, 120000)) return {-1, -1};
    const double all = static_cast<double>(timer.elapsed());
    if (!fx.boxes->shown.isEmpty()) qWarning("message: %s", qPrintable(fx.boxes->shown.value(0).text));
    return {first, all};
  }

  void OpenLargest(bool commandLine) {
    const QString path = LargestProject();
    // The first open of a process finds no memory to reuse, as after a start
    // (run one route alone to see it for that route).
    static bool opened = false;
    const QString firstRun = opened ? QStringLiteral("first run") : QStringLiteral("first open in the process");
    opened = true;
    std::vector<double> first, all;
    for (int run = 0; run < 5; ++run) {
      const auto [shown, complete] = OpenInFreshWindow(path, commandLine);
      QVERIFY2(shown >= 0, "the project did not open");
      first.push_back(shown);
      all.push_back(complete);
    }
    const QString route = commandLine ? QStringLiteral("from the command line") : QStringLiteral("by File > Open");
    Keep(QStringLiteral("largest project (%1 MB) opened %2, %3: title and first bus view")
             .arg(QFileInfo(path).size() >> 20)
             .arg(route, firstRun),
         {first.front()}, 1000);
    Keep(QStringLiteral("largest project opened %1: title and first bus view").arg(route), first, 1000);
    Keep(QStringLiteral("largest project opened %1: all %2 bus views").arg(route).arg(bench::kMasters), all, 0);
  }

 private slots:
  // As the program sets its heap up.
  void initTestCase() { KeepFreedHeapForReuse(); }

  void cleanupTestCase() {
    for (const auto& [what, figure] : figures_) PrintAgainstGoal(qPrintable(what), figure.first, figure.second);
  }

  void openLargestProjectFromCommandLine() { OpenLargest(true); }
  void openLargestProjectByFileOpen() { OpenLargest(false); }

  void openSlaveDialog_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("atBound");
    QTest::newRow("compact I/O") << 3 << false;
    QTest::newRow("modular station") << 4 << false;
    QTest::newRow("DP-V1 drive") << 5 << false;
    QTest::newRow("encoder") << 6 << false;
    QTest::newRow("compact I/O, designation and comment at the bound") << 3 << true;
  }
  void openSlaveDialog() {
    QFETCH(int, address);
    QFETCH(bool, atBound);
    ModuleDialogFixture fx;
    BuildDemoProject(fx);
    if (atBound) GiveTextsAtTheBound(address, QString(PBCORE_TEXT_BOUND, QLatin1Char('c')));
    const QString gsd = QString::fromLatin1(address == 3   ? kIoGsd
                                            : address == 4 ? kModularGsd
                                            : address == 5 ? kDriveGsd
                                                           : kEncoderGsd);
    RecordingHost host;
    std::vector<double> ms;
    Laps laps;
    const auto open = [&] {
      QElapsedTimer timer;
      timer.start();
      PbCore::Instance().PBCORE_SetActiveSlave(1, address);
      PropertyDPSlave dialog(&host.window);
      laps.Lap(0, timer);
      dialog.GetDataFromMainForm(gsd, static_cast<int16_t>(address), 1, 2, &host, true);
      laps.Lap(1, timer);
      ShowAndSettle(dialog);
      laps.Lap(2, timer);
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      dialog.cmdCancel->click();
    };
    const QString what = QStringLiteral("slave dialog of the demo project, station %1%2")
                             .arg(address)
                             .arg(atBound ? QStringLiteral(", texts at the bound") : QString());
    open();  // the first one in the process
    Keep(what + QStringLiteral(", first open"), ms, 200);
    ms.clear();
    laps = Laps{};
    QBENCHMARK {
      open();
    }
    Keep(what, ms, 200);
    laps.KeepIn(*this, what);
  }

  // The comment box of a station whose comment is one paragraph near the
  // bound: the processor time the program takes while the box has the focus
  // (its cursor blinking) and while the user types 20 keys a second, and the
  // time each key takes until the box shows it.
  void typingInACommentNearTheBound() {
    ModuleDialogFixture fx;
    BuildDemoProject(fx);
    QString paragraph;
    while (paragraph.size() < PBCORE_TEXT_BOUND - 100) paragraph += QStringLiteral("conveyor belt ");
    paragraph.truncate(PBCORE_TEXT_BOUND - 100);
    GiveTextsAtTheBound(3, paragraph);
    RecordingHost host;
    PbCore::Instance().PBCORE_SetActiveSlave(1, 3);
    PropertyDPSlave dialog(&host.window);
    dialog.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    ShowAndSettle(dialog);
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.txtComentVal->setFocus();
    QTextCursor middle = dialog.txtComentVal->textCursor();
    middle.setPosition(paragraph.size() / 2);
    dialog.txtComentVal->setTextCursor(middle);

    const auto cpuSeconds = [] {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(3000);
    qInfo("comment near the bound, focused and idle: processor %.1f %%",
          100.0 * (cpuSeconds() - cpu) / (static_cast<double>(wall.nsecsElapsed()) / 1e9));

    std::vector<double> perKey;
    cpu = cpuSeconds();
    wall.restart();
    for (int key = 0; key < 60; ++key) {
      QElapsedTimer one;
      one.start();
      QTest::keyClick(dialog.txtComentVal, static_cast<Qt::Key>(Qt::Key_A + key % 26));
      dialog.txtComentVal->viewport()->repaint();
      perKey.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
      QTest::qWait(std::max(0, 50 - static_cast<int>(one.elapsed())));
    }
    qInfo("comment near the bound, typing 20 keys a second: processor %.1f %%",
          100.0 * (cpuSeconds() - cpu) / (static_cast<double>(wall.nsecsElapsed()) / 1e9));
    Keep(QStringLiteral("comment near the bound: a typed key until the box has drawn it"), perKey, 50);
    QCOMPARE(dialog.txtComentVal->toPlainText().size(), paragraph.size() + 60);
    dialog.cmdCancel->click();
  }

  // As the user opens it: a double click on the station in the bus view, until
  // the dialog is on the screen.
  void openSlaveDialogFromBusView() {
    ModuleDialogFixture fx;
    InstallBusView();
    BuildDemoProject(fx);
    BuildBusViewOfMasterSystem(*fx.slaveFx->main, 1, {QStringLiteral("Master"), QStringLiteral("Slave")});
    BusViewForm* view = WindowRegistry::Instance().First<BusViewForm>();
    QVERIFY(view != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    int index = 0;
    for (int i = 1; i <= view->PartsForTests().PicIndex; ++i) {
      if (view->PictureInUse(i) && view->Picture(i)->tag && view->Picture(i)->tag->address == 5) index = i;
    }
    QVERIFY(index != 0);
    std::vector<double> ms;
    for (int run = 0; run < 9; ++run) {
      QElapsedTimer timer;
      QTimer poll;
      poll.setInterval(0);
      connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<PropertyDPSlave*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || !dialog->windowHandle() ||
            !dialog->windowHandle()->isExposed())
          return;
        poll.stop();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        dialog->cmdCancel->click();
      });
      poll.start();
      timer.start();
      view->NodeGlyph_Click(index);
      view->NodeGlyph_DblClick(index);
      // The double click opens the dialog through the view's short timer.
      QVERIFY(QTest::qWaitFor(
          [&] { return ms.size() == static_cast<size_t>(run) + 1 && QApplication::activeModalWidget() == nullptr; },
          10000));
    }
    QVERIFY2(ms.size() == 9, "the double click did not open the dialog");
    Keep(QStringLiteral("slave dialog of the demo project by a double click in the bus view, first open"), {ms.front()},
         200);
    Keep(QStringLiteral("slave dialog of the demo project by a double click in the bus view"), ms, 200);
  }

  void openModuleDialog() {
    ModuleDialogFixture fx;
    BuildDemoProject(fx);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    fx.ShowModules();
    std::vector<double> ms;
    Laps laps;
    const auto open = [&] {
      QElapsedTimer timer;
      timer.start();
      PropertySlaveModule dialog(&fx.window);
      laps.Lap(0, timer);
      dialog.GetDataFromMainForm(fx.Row(1, 2), 1, fx.rows.get(), true);
      laps.Lap(1, timer);
      ShowAndSettle(dialog);
      laps.Lap(2, timer);
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      dialog.cmdCancel->click();
    };
    open();
    Keep(QStringLiteral("module dialog of the demo project, first open"), ms, 200);
    ms.clear();
    laps = Laps{};
    QBENCHMARK {
      open();
    }
    Keep(QStringLiteral("module dialog of the demo project"), ms, 200);
    laps.KeepIn(*this, QStringLiteral("module dialog of the demo project"));
  }

  // The texts of a project at its bound and, to compare, of a length a user
  // types.
  static void TextLengths() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("what");
    QTest::newRow("at the bound") << int{PBCORE_TEXT_BOUND} << QStringLiteral("at the bound");
    QTest::newRow("of 20 characters") << 20 << QStringLiteral("of 20 characters");
  }

  // Texts at the project's bound: the module dialog's tag page with tag names
  // of PBCORE_TEXT_BOUND characters (entering the page, a click on a tag, a
  // double click to edit it), and the group overview of 16 master systems
  // whose titles and slave designations are that long (opening until shown,
  // turning a page).
  void tagPageWithNamesAtTheBound_data() { TextLengths(); }
  void tagPageWithNamesAtTheBound() {
    QFETCH(int, length);
    QFETCH(QString, what);
    ModuleDialogFixture fx;
    BuildDemoProject(fx);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 4) >= 0);
    // The sixteen inputs of the first module, one BOOL tag each.
    for (int bit = 0; bit < 16; ++bit) {
      const QString name =
          QString(length - 3, QLatin1Char('T')) + QStringLiteral("%1").arg(bit, 3, 10, QLatin1Char('0'));
      QVERIFY(core.PBCORE_AddModuleTag(1, 0, name + QStringLiteral("@1@%1@%2@%1@%2@0@0").arg(bit / 8).arg(bit % 8)) ==
              1);
    }
    fx.ShowModules();
    std::vector<double> enter, click, edit;
    for (int run = 0; run < 5; ++run) {
      PropertySlaveModule dialog(&fx.window);
      dialog.GetDataFromMainForm(fx.Row(1, 2), 1, fx.rows.get(), true);
      ShowAndSettle(dialog);
      QElapsedTimer timer;
      timer.start();
      dialog.PropertySlaveModuleTab->setCurrentIndex(2);
      dialog.repaint();
      QCoreApplication::processEvents();
      enter.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      QListWidget* list = dialog.Tags->TagListView;
      QVERIFY(list->count() == 17);
      const QPoint row = list->visualItemRect(list->item(3)).center();
      timer.restart();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
      dialog.repaint();
      QCoreApplication::processEvents();
      click.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      timer.restart();
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
      dialog.repaint();
      QCoreApplication::processEvents();
      edit.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      dialog.cmdCancel->click();
    }
    Keep(QStringLiteral("tag page, 16 tag names %1: entering the page").arg(what), enter, 1000);
    Keep(QStringLiteral("tag page, 16 tag names %1: a click on a tag").arg(what), click, 1000);
    Keep(QStringLiteral("tag page, 16 tag names %1: a double click to edit").arg(what), edit, 1000);
  }

  // A master system filled by the scan: the adoption of 125 stations of 8
  // modules each (the bus view's work once the scan window's question is
  // answered), then, in it, the group overview's OK over the 125 stations
  // and a paste of a station (a copy of one, pasted at the address a delete
  // has freed).
  void fullMasterSystem() {
    const QStringList records = ScannedFullBus();
    std::vector<double> adoption, adoptionProcessor, groupOk, paste;
    for (int run = 0; run < 3; ++run) {
      MainWindowFixture fx;
      BusViewForm* view = NewProjectWithMaster(fx);
      QVERIFY(view != nullptr);
      QVERIFY(QTest::qWaitForWindowExposed(view->window()));
      QElapsedTimer timer;
      const double processor = ProcessorMs();
      timer.start();
      QCOMPARE(view->CreateBusConfiguration(records, static_cast<int16_t>(records.size())), 1);
      Settle();
      adoption.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
      adoptionProcessor.push_back(ProcessorMs() - processor);
      QCOMPARE(view->NumberOfSlaves(), int16_t(125));
      QVERIFY2(fx.boxes->shown.isEmpty(), qPrintable(fx.boxes->shown.value(0).text));

      {
        GroupForm form(TreLLAN::Instance());
        ShowAndSettle(form);
        timer.restart();
        form.ForTests().cmdOK->click();
        Settle();
        groupOk.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QVERIFY(!form.isVisible());
      }

      // The station at address 2 copied; each paste fills the address that
      // deleting the station at 125 has freed.
      BusViewParts& parts = view->PartsForTests();
      int copied = 0, last = 0;
      for (int i = 1; i <= parts.PicIndex; ++i) {
        if (!view->PictureInUse(i) || !view->Picture(i)->tag) continue;
        if (view->Picture(i)->tag->address == 2) copied = i;
      }
      QVERIFY(copied != 0);
      view->NodeGlyph_Click(static_cast<int16_t>(copied));
      view->ProfibusPicPopUpCopy_Click();
      for (int p = 0; p < 3; ++p) {
        last = 0;
        for (int i = 1; i <= parts.PicIndex; ++i) {
          if (view->PictureInUse(i) && view->Picture(i)->tag && view->Picture(i)->tag->address == 125) last = i;
        }
        QVERIFY(last != 0);
        view->DeleteStation(static_cast<int16_t>(last));
        Settle();
        QCOMPARE(view->NumberOfSlaves(), int16_t(124));
        view->NodeGlyph_Click(parts.MasterIndex);
        parts.PastePosX = 600;
        parts.PastePosY = 600;
        timer.restart();
        view->ProfibusPicPopUpPaste_Click();
        Settle();
        paste.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QCOMPARE(view->NumberOfSlaves(), int16_t(125));
      }
      QVERIFY2(fx.boxes->shown.isEmpty(), qPrintable(fx.boxes->shown.value(0).text));
    }
    Keep(QStringLiteral("scan adoption of 125 stations of 8 modules"), adoption, 1000);
    Keep(QStringLiteral("scan adoption of 125 stations of 8 modules, processor time"), adoptionProcessor, 0);
    Keep(QStringLiteral("group overview's OK over 125 stations of 8 modules"), groupOk, 1000);
    Keep(QStringLiteral("a paste of a station into 124 stations of 8 modules"), paste, 1000);
  }

  // The largest project open in the main window (16 views of 125 stations of
  // 8 modules): a change to a station, and the marks of every view renewed
  // after it.
  void marksRenewedWith16ViewsOpen() {
    const QString path = LargestProject();
    MainWindowFixture fx;
    InstallDeviceCatalog();
    InstallBusView();
    TreLLAN* main = fx.Start();
    QVERIFY(main != nullptr && QTest::qWaitForWindowExposed(main));
    main->OpenProjectWithPath(path);
    QVERIFY(QTest::qWaitFor(
        [] { return WindowRegistry::Instance().OfType<BusViewForm>().size() == qsizetype{bench::kMasters}; },
        120000));
    Settle();
    PbCore& core = PbCore::Instance();
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
      QElapsedTimer timer;
      timer.start();
      QVERIFY(core.PBCORE_SetActiveSlave(1, 3) >= 0);
      QVERIFY(core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET,
                                              QStringLiteral("Station 3 renamed %1").arg(run)) >= 0);
      StationMarks::RenewAllSoon();
      Settle();
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    Keep(QStringLiteral("marks renewed after a change, 16 views of 125 stations of 8 modules open"), ms, 1000);
  }

  void groupOverviewWithTextsAtTheBound_data() { TextLengths(); }
  void groupOverviewWithTextsAtTheBound() {
    QFETCH(int, length);
    QFETCH(QString, what);
    ModuleDialogFixture fx;
    PbCore& core = PbCore::Instance();
    for (int32_t n = 1; n <= 16; ++n) {
      SlaveDialogFixture::AddMaster(n, 1);
      QVERIFY(core.PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_SET,
                                               QString(length, QLatin1Char('A' + n % 26))) >= 0);
      for (int32_t address = 3; address < 11; ++address)
        SlaveDialogFixture::AddSlave(n, address, kIoGsd, QString(length, QLatin1Char('a' + address)));
    }
    std::vector<double> open, turn;
    for (int run = 0; run < 5; ++run) {
      QElapsedTimer timer;
      timer.start();
      {
        GroupForm form(&fx.window);
        ShowAndSettle(form);
        open.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        GroupTabStrip* strip = form.ForTests().GroupviewTab;
        timer.restart();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->TabRect(5).center());
        form.repaint();
        QCoreApplication::processEvents();
        turn.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        form.ForTests().cmdCancel->click();
      }
    }
    Keep(QStringLiteral("group overview, 16 titles and 128 designations %1: opened until shown").arg(what), open, 1000);
    Keep(QStringLiteral("group overview, 16 titles and 128 designations %1: a tab clicked").arg(what), turn, 1000);
  }
};

void Laps::KeepIn(WindowsBenchmark& bench, const QString& what) {
  bench.Keep(what + QStringLiteral(": building controls"), ms[0], 0);
  bench.Keep(what + QStringLiteral(": engine data into controls and parameter lists"), ms[1], 0);
  bench.Keep(what + QStringLiteral(": shown"), ms[2], 0);
}

int main(int argc, char** argv) {
  // The windows keep their settings in a home of the run's own (the main
  // window's fixture clears the settings it finds), run offscreen unless told
  // otherwise, and take the program's files from the build.
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/bench-windows-home-XXXXXX"));
  QDir().mkpath(home.path() + QStringLiteral("/config"));
  QDir().mkpath(home.path() + QStringLiteral("/runtime"));
  QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/runtime")).toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("TRELLAN_BIN_DIR")) qputenv("TRELLAN_BIN_DIR", TRELLAN_BIN_DIR);
  QApplication app(argc, argv);
  WindowsBenchmark bench;
  return QTest::qExec(&bench, argc, argv);
}
#include "windows_benchmark.moc"
