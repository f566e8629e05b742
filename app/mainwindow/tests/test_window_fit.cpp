// Windows open inside the screen's available area: run on a screen smaller
// than the main window's design size (scale 1), and on a 1600 x 1000 screen
// at scale factor 2, where the design's 1000 x 700 no longer fits either.
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "MainWindowFixture.h"
#include "Patience.h"
#include "busview/BusViewForm.h"
#include "catalog/TreLLANCatalog.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/WindowHelpers.h"

namespace {

// The frames of the area that run past the edge of its viewport, and its
// scroll bars when they show; empty when every frame shows whole.
QString FramesOutside(const QMdiArea& area) {
  QStringList wrong;
  const QRect room(QPoint(0, 0), area.viewport()->size());
  for (const QMdiSubWindow* frame : area.subWindowList()) {
    if (!frame->isVisible() || room.contains(frame->geometry())) continue;
    const QRect r = frame->geometry();
    wrong << QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                 .arg(frame->widget()->windowTitle())
                 .arg(r.x())
                 .arg(r.y())
                 .arg(r.width())
                 .arg(r.height())
                 .arg(room.width())
                 .arg(room.height());
  }
  if (area.horizontalScrollBar()->isVisible()) wrong << QStringLiteral("horizontal scroll bar");
  if (area.verticalScrollBar()->isVisible()) wrong << QStringLiteral("vertical scroll bar");
  return wrong.join(QStringLiteral("; "));
}

// Saves a project of `masters` master systems ("Bus 1" ...) into `folder`
// with a main window of its own, and answers the file's path and the catalog
// folder it names, relative to that window's program folder.
std::pair<QString, QString> SaveMasterSystems(const QString& folder, int masters) {
  MainWindowFixture fx;
  // The catalog installs the shipped GSD files into the engine at start-up.
  InstallDeviceCatalog();
  TreLLAN* main = fx.Start();
  if (main == nullptr) return {};
  PbCore& core = PbCore::Instance();
  for (int n = 1; n <= masters; ++n) {
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) != 1) return {};
    if (core.PBCORE_AddMaster(n, 1, QStringLiteral("Ferrix master")) != 1) return {};
    core.PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_SET, QStringLiteral("Bus %1").arg(n));
  }
  const QString path = folder + QStringLiteral("/Plant.xml");
  if (core.PBCORE_SaveXML(path + QLatin1Char('@') + main->GSDPath + QLatin1Char('@') + ProgramVersionText()) < 0)
    return {};
  // The engine names the file it wrote.
  const QString written = core.TransferText();
  for (int n = 1; n <= masters; ++n) core.PBCORE_RemMaster(n);
  return {written, QDir(fx.folder.Path()).relativeFilePath(main->GSDPath)};
}

}  // namespace

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void placementInsideTheArea_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 900, 620);
    QTest::newRow("fits: kept") << QSize(400, 300) << QPoint(50, 60) << screen << QSize(0, 0)
                                << QRect(50, 60, 400, 300);
    QTest::newRow("too wide and high: shrunk")
        << QSize(1000, 700) << QPoint(0, 0) << screen << QSize(0, 0) << QRect(0, 0, 900, 620);
    QTest::newRow("frame counted") << QSize(1000, 700) << QPoint(0, 0) << screen << QSize(16, 40)
                                   << QRect(0, 0, 884, 580);
    QTest::newRow("below the edge: moved up")
        << QSize(720, 560) << QPoint(100, 400) << screen << QSize(0, 0) << QRect(100, 60, 720, 560);
    QTest::newRow("left of the area: moved in")
        << QSize(200, 100) << QPoint(-50, -20) << QRect(100, 30, 800, 600) << QSize(0, 0) << QRect(100, 30, 200, 100);
    QTest::newRow("scale 2: 1600 x 1000 is 800 x 500")
        << QSize(1000, 700) << QPoint(0, 0) << QRect(0, 0, 800, 500) << QSize(0, 0) << QRect(0, 0, 800, 500);
  }
  void placementInsideTheArea() {
    QFETCH(QSize, wanted);
    QFETCH(QPoint, at);
    QFETCH(QRect, available);
    QFETCH(QSize, decoration);
    QFETCH(QRect, expected);
    QCOMPARE(FittedGeometry(wanted, at, available, decoration), expected);
  }

  void everyWindowOpensInsideTheScreen() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize design = TwipsToPixels(QSize(15000, 10500));
    // The screen this test runs on is smaller than the design in at least one direction.
    QVERIFY2(design.width() > available.width() || design.height() > available.height(),
             qPrintable(QStringLiteral("screen %1 x %2").arg(available.width()).arg(available.height())));

    MainWindowFixture fx;
    fx.folder.Write(QStringLiteral("Help/English/index.html"), "<html><head><title>Index</title></head></html>");
    fx.folder.Write(QStringLiteral("Help/English/94.html"), "<html><head><title>Getting started</title></head></html>");
    InstallBusView();
    TreLLAN* main = fx.Start();
    QVERIFY(main != nullptr);
    const auto inside = [&](const QRect& r) {
      return QStringLiteral("%1,%2 %3x%4 in %5x%6")
          .arg(r.x())
          .arg(r.y())
          .arg(r.width())
          .arg(r.height())
          .arg(available.width())
          .arg(available.height());
    };
    QVERIFY2(available.contains(main->frameGeometry()), qPrintable(inside(main->frameGeometry())));
    // The design's size where it fits, the whole available area where not.
    const QSize frame = main->frameGeometry().size() - main->size();
    QCOMPARE(main->size(), design.boundedTo(available.size() - frame));

    // A new project's bus view stays within the area it sits in.
    main->MenuFileNew_Click();
    const QList<QMdiSubWindow*> frames = main->MdiArea->subWindowList();
    QCOMPARE(frames.size(), 1);
    const QRect area = main->MdiArea->viewport()->rect();
    QVERIFY2(
        area.contains(frames[0]->geometry()),
        qPrintable(inside(frames[0]->geometry()) + QStringLiteral(" area %1x%2").arg(area.width()).arg(area.height())));

    // The help window.
    QVERIFY(HelpService::Show(main, 94));
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("HelpWindow")) help = w;
    QVERIFY(help != nullptr);
    QVERIFY2(available.contains(help->frameGeometry()), qPrintable(inside(help->frameGeometry())));
    HelpService::CloseWindows();
  }

  // A project of 16 master systems named on the command line opens a view
  // per master system inside the area of views, with the window at any size:
  // each view whose place in the cascade leaves less than its smallest size
  // starts again at the area's edge, and none runs past it or brings the
  // area's scroll bars. Windows > Cascade keeps them inside as well.
  void sixteenViewsFitTheAreaOpenedAndCascaded_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("as large as the screen allows") << QSize();
    QTest::newRow("700 x 460") << QSize(700, 460);
    QTest::newRow("560 x 340") << QSize(560, 340);
  }
  void sixteenViewsFitTheAreaOpenedAndCascaded() {
    QFETCH(QSize, window);
    QTemporaryDir saved;
    const auto [path, catalog] = SaveMasterSystems(saved.path(), 16);
    QVERIFY(!path.isEmpty());

    MainWindowFixture fx;
    // The project names the catalog folder of the window that saved it; this
    // window has the same folder in its own program folder.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    text.replace(QRegularExpression(QStringLiteral("<GSDPathName Value=\"[^\"]*\"/>")),
                 QStringLiteral("<GSDPathName Value=\"%1\"/>").arg(fx.folder.Path() + QLatin1Char('/') + catalog));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    InstallDeviceCatalog();
    InstallBusView();
    TreLLAN* main = fx.Start(path, window);
    QVERIFY(main != nullptr && main->LoadCompleted());
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QMdiArea& area = *main->MdiArea;
    QCOMPARE(area.subWindowList().size(), 16);
    QTRY_COMPARE_WITH_TIMEOUT(FramesOutside(area), QString(), kPatience);
    QCOMPARE(area.activeSubWindow()->widget()->windowTitle(), QStringLiteral("Bus 16"));

    // Cascaded in the order the frames are stacked in: each right of and
    // below the one before, or starting again at the left edge.
    const QList<QMdiSubWindow*> frames = area.subWindowList(QMdiArea::StackingOrder);
    CascadeMdiFrames(area);
    QTRY_COMPARE_WITH_TIMEOUT(FramesOutside(area), QString(), kPatience);
    QCOMPARE(frames.first()->pos(), QPoint(0, 0));
    for (qsizetype i = 1; i < frames.size(); ++i) {
      const QPoint before = frames[i - 1]->pos();
      const QPoint now = frames[i]->pos();
      QVERIFY2(now.x() == 0 || (now.x() > before.x() && (now.y() > before.y() || now.y() == 0)),
               qPrintable(QStringLiteral("%1: %2,%3 after %4,%5")
                              .arg(frames[i]->widget()->windowTitle())
                              .arg(now.x())
                              .arg(now.y())
                              .arg(before.x())
                              .arg(before.y())));
    }
  }
};

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
