// Windows open inside the screen's available area: run on a screen smaller
// than the main window's design size (scale 1), and on a 1600 x 1000 screen
// at scale factor 2, where the design's 1000 x 700 no longer fits either.
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QtTest>

#include "MainWindowFixture.h"
#include "busview/BusViewForm.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/WindowHelpers.h"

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
};

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
