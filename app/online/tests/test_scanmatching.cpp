// Matching scanned stations to the modules of their GSD files, against the
// built engine and a simulated bus of test devices whose configuration bytes
// meet the modules in the ways that matter: the same bytes in two modules,
// one module's bytes the start of another's, bytes that fit no module, a
// device whose file is installed after the scan. Also the in-place lists that
// change a row's module or file.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>

#include <cstring>

#include "BusViewFixture.h"
#include "ChildControl.h"
#include "EditorCase.h"
#include "Patience.h"
#include "SimModule.h"
#include "UserClick.h"
#include "dialogs/frmHelp.h"
#include "online/NetworkScan.h"
#include "online/NetworkScanCaller.h"

namespace {

QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QStringLiteral("<missing %1>").arg(QLatin1String(key)));
}

QString Fixture(const QString& name) {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/app/online/tests/fixtures/") + name;
}

const QStringList kTestFiles = {QStringLiteral("TSTSAME.GSD"), QStringLiteral("TSTPFX1.GSD"),
                                QStringLiteral("TSTPFX3.GSD"), QStringLiteral("TSTNOFIT.GSD"),
                                QStringLiteral("TSTLATE.GSD")};

class EmptyCaller : public NetworkScanCaller {
 public:
  QList<PlacedStation> PlacedStations() const override { return {}; }
  void SetActiveIndex(int16_t) override {}
  QString ModuleListGsdFile() const override { return {}; }
  QStringList ModuleListNames() const override { return {}; }
  uint8_t ScanStartedMaster() const override { return 0; }
  void SetScanStartedMaster(uint8_t) override {}
  int32_t CreateBusConfiguration(const QStringList&, int16_t) override { return 1; }
};

// Every cell's text and colour, row by row.
QStringList Snapshot(const NetworkScan& scan) {
  QStringList rows;
  for (int row = 1; row <= Child<QTableWidget>(&scan, "MSFlexGridNetworkScan")->rowCount(); ++row) {
    QStringList cells{QString::number(static_cast<int>(scan.Mark(row)))};
    for (int column = 0; column < NetworkScan::ColumnCount; ++column) {
      const std::optional<uint32_t> color = scan.CellColor(row, column);
      cells << scan.CellText(row, column) + QLatin1Char('/') + (color ? QString::number(*color, 16) : QString());
    }
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Rows of the test bus after a scan.
constexpr int kSameRow = 2;   // station 10: Alpha, Gamma, Alpha
constexpr int kLateRow = 5;   // station 11: no file yet
constexpr int kPfxRow = 6;    // station 12: two files of its ident
constexpr int kNoFitRow = 7;  // station 13: bytes that fit no module

}  // namespace

class ScanMatchingTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;
  QString pathsFile_;
  EmptyCaller caller_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  void Install(const QString& name) {
    const QString target = fx_->main->GSDPath + QLatin1Char('/') + name;
    QFile::remove(target);
    QVERIFY(QFile::copy(Fixture(name), target));
    QVERIFY2(PbCore::Instance().PBCORE_Install(target) >= 0, qPrintable(name));
  }

  std::unique_ptr<NetworkScan> Scan() {
    auto scan = std::make_unique<NetworkScan>();
    scan->GetDataFromMainForm(1, 1, 1, &caller_);
    return scan;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    PbCore& core = PbCore::Instance();
    for (const QString& name : kTestFiles) core.PBCORE_DeInstall(name);
    for (const QString& name : kTestFiles.mid(0, 4)) Install(name);
    // The simulated module behind path 1 runs the test bus.
    pathsFile_ = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/trellan/simulator-paths.ini");
    QDir().mkpath(QFileInfo(pathsFile_).absolutePath());
    QFile paths(pathsFile_);
    QVERIFY(paths.open(QIODevice::WriteOnly | QIODevice::Truncate));
    paths.write(("[Path1]\nType=driver\nName=Scan test bus\nBus=" +
                 Fixture(QStringLiteral("ScanBus.xml")).toLocal8Bit() + "\n"));
    paths.close();
    sim_ = std::make_unique<SimModule>();
    QVERIFY(sim_->Loaded());
    core.PBCORE_EndInit();
    sim_->Reset();
    BusViewFixture::AddMasterSystem(1, 1, {});
    QVERIFY(core.PBCORE_GetPathSelection(1, QString()) >= 0);
    QVERIFY(core.PBCORE_InitMaster(1, 1, core.PBCORE_IsMasterInitialized(1)) >= 0);
  }
  void cleanup() {
    PbCore::Instance().PBCORE_EndInit();
    QFile::remove(pathsFile_);
    sim_.reset();
    fx_.reset();
  }

  void scanMapsTheBytesOntoTheModules() {
    auto scan = Scan();
    const uint32_t blue = NetworkScan::kBlue;
    const uint32_t black = NetworkScan::kBlack;
    const uint32_t red = NetworkScan::kRed;
    struct Row {
      int row;
      const char* address;
      const char* module;
      uint32_t moduleColor;
      ScanMark mark;
    };
    // Two modules with the same bytes: the first one's name, in blue, each
    // time the bytes occur. One module's bytes the start of another's: the
    // one met first takes them, the bytes left over are dropped. Bytes no
    // module fits: shown in red, and the station cannot be ticked.
    const Row rows[] = {
        {kSameRow, "10", "Alpha", blue, ScanMark::Selected}, {kSameRow + 1, "", "Gamma", black, ScanMark::None},
        {kSameRow + 2, "", "Alpha", blue, ScanMark::None},   {kLateRow, "11", "0x13, 0x13", red, ScanMark::Fixed},
        {kPfxRow, "12", "Short", black, ScanMark::Selected}, {kNoFitRow, "13", "0x10, 0x2A", red, ScanMark::Fixed},
    };
    for (const Row& r : rows) {
      const QByteArray where = "row " + QByteArray::number(r.row);
      QCOMPARE(scan->CellText(r.row, NetworkScan::ColAddress), QLatin1String(r.address));
      QCOMPARE(scan->CellText(r.row, NetworkScan::ColModule), QLatin1String(r.module));
      QVERIFY2(scan->CellColor(r.row, NetworkScan::ColModule) == r.moduleColor, where);
      QVERIFY2(scan->Mark(r.row) == r.mark, where);
    }
    QCOMPARE(Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan")->rowCount(), kNoFitRow + 1);
    QCOMPARE(scan->CellText(kPfxRow, NetworkScan::ColGsd), QStringLiteral("TSTPFX1.GSD"));
    QCOMPARE(scan->CellColor(kPfxRow, NetworkScan::ColGsd), std::optional<uint32_t>(blue));
    QCOMPARE(scan->Findings().GsdChoices.size(), size_t(1));
    QCOMPARE(scan->Findings().GsdChoices[0].Row, kPfxRow);
    QCOMPARE(scan->Findings().GsdChoices[0].Files,
             (QStringList{QStringLiteral("TSTPFX1.GSD"), QStringLiteral("TSTPFX3.GSD")}));
    QCOMPARE(scan->CellText(kLateRow, NetworkScan::ColGsd), Text("/NoGSDFound"));
  }

  void evaluatingARowAgainGivesTheSameRows() {
    auto scan = Scan();
    const QStringList before = Snapshot(*scan);
    for (int round = 0; round < 2; ++round) {
      scan->ScanSelectedDevice(QStringLiteral("TSTSAME.GSD"), kSameRow, 0);
      QCOMPARE(Snapshot(*scan), before);
      scan->ScanSelectedDevice(QStringLiteral("TSTPFX1.GSD"), kPfxRow, 0);
      QCOMPARE(Snapshot(*scan), before);
      QCOMPARE(scan->Findings().GsdChoices[0].Row, kPfxRow);
    }
    // The last station too: the table still ends in one empty row.
    scan->ScanSelectedDevice(QStringLiteral("TSTNOFIT.GSD"), kNoFitRow, 0);
    QCOMPARE(Snapshot(*scan), before);
  }

  void recordWithoutBytesIsNeverTaken() {
    auto scan = Scan();
    // A module without configuration bytes would take nothing and let the
    // matching run for ever; it must be passed over.
    scan->FindingsForTests().CfgModuleTable.insert(
        scan->FindingsForTests().CfgModuleTable.begin(),
        {QStringLiteral("TSTPFX1.GSD"), QString(), {QStringLiteral("Nothing")}});
    scan->ScanSelectedDevice(QStringLiteral("TSTPFX1.GSD"), kPfxRow, 0);
    QCOMPARE(scan->CellText(kPfxRow, NetworkScan::ColModule), QStringLiteral("Short"));
    QCOMPARE(scan->CellText(kPfxRow + 1, NetworkScan::ColAddress), QStringLiteral("13"));
  }

  void fileInstalledLaterMatchesTheStationAndMovesTheRowsBelow() {
    auto scan = Scan();
    const QStringList before = Snapshot(*scan);
    // Still no file of the ident: the row stays as it is.
    scan->ScanSelectedDevice(QString(), kLateRow, 0x0C05);
    QCOMPARE(Snapshot(*scan), before);

    Install(QStringLiteral("TSTLATE.GSD"));
    scan->ScanSelectedDevice(QString(), kLateRow, 0x0C05);
    QCOMPARE(scan->CellText(kLateRow, NetworkScan::ColGsd), QStringLiteral("TSTLATE.GSD"));
    QCOMPARE(scan->CellColor(kLateRow, NetworkScan::ColGsd), std::optional<uint32_t>(NetworkScan::kBlack));
    QCOMPARE(scan->CellText(kLateRow, NetworkScan::ColModel), QStringLiteral("Scan test late file"));
    QCOMPARE(scan->CellText(kLateRow, NetworkScan::ColVendor), QStringLiteral("Scan Test Devices"));
    QVERIFY(scan->Mark(kLateRow) == ScanMark::Selected);
    QCOMPARE(scan->CellColor(kLateRow, NetworkScan::ColMark), std::optional<uint32_t>(NetworkScan::kGreen));
    QCOMPARE(scan->CellText(kLateRow, NetworkScan::ColModule), QStringLiteral("Late"));
    QCOMPARE(scan->CellColor(kLateRow, NetworkScan::ColModule), std::optional<uint32_t>(NetworkScan::kBlack));
    QCOMPARE(scan->CellText(kLateRow + 1, NetworkScan::ColModule), QStringLiteral("Late"));
    QVERIFY(scan->Mark(kLateRow + 1) == ScanMark::None);
    // The station below moved down one row, and its file choices with it.
    QCOMPARE(scan->CellText(kPfxRow + 1, NetworkScan::ColAddress), QStringLiteral("12"));
    QCOMPARE(scan->Findings().GsdChoices[0].Row, kPfxRow + 1);
    QCOMPARE(Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan")->rowCount(), kNoFitRow + 2);
    QVERIFY(scan->CellText(kNoFitRow + 2, NetworkScan::ColModule).isEmpty());
  }

  void choosingAnotherFileEvaluatesTheRowAgain() {
    auto scan = Scan();
    scan->show();
    scan->MSFlexGridNetworkScan_MouseDown(kPfxRow, NetworkScan::ColGsd);
    QComboBox* list = Child<QComboBox>(scan.get(), "ComboForGSD");
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QStringLiteral("TSTPFX1.GSD"));
    QVERIFY(!Child<QPushButton>(scan.get(), "cmdAdoptSelectedSlaves")->isEnabled());
    // Esc leaves the file list open.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(list->isVisible());
    list->hidePopup();
    list->setCurrentIndex(1);
    scan->ComboForGSD_Click();
    QVERIFY(!list->isVisible());
    QVERIFY(Child<QPushButton>(scan.get(), "cmdAdoptSelectedSlaves")->isEnabled());
    QCOMPARE(scan->CellText(kPfxRow, NetworkScan::ColGsd), QStringLiteral("TSTPFX3.GSD"));
    QCOMPARE(scan->CellColor(kPfxRow, NetworkScan::ColGsd), std::optional<uint32_t>(NetworkScan::kBlue));
    QCOMPARE(scan->CellText(kPfxRow, NetworkScan::ColModel), QStringLiteral("Scan test long first"));
    // This file meets the longer module first: it takes all the bytes.
    QCOMPARE(scan->CellText(kPfxRow, NetworkScan::ColModule), QStringLiteral("Long"));
    QCOMPARE(scan->CellText(kPfxRow + 1, NetworkScan::ColAddress), QStringLiteral("13"));
    QCOMPARE(scan->AdoptedStationStrings().last(), QStringLiteral("TSTPFX3.GSD@12@0x0C01@Scan test long first@0@Long"));
  }

  // A press on a GSD-file cell that the table's right edge cuts off: the
  // table brings the cell into view, and the list lies over the cell where
  // it stands then, not where it stood at the press.
  void theFileListLiesOverACellTheTableBroughtIntoView() {
    auto scan = Scan();
    scan->show();
    QVERIFY(QTest::qWaitForWindowActive(scan.get()));
    QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    const QModelIndex index = grid->model()->index(kPfxRow - 1, NetworkScan::ColGsd);
    // The window narrowed until the file column is half cut off.
    const QRect atFirst = grid->visualRect(index);
    scan->resize(scan->width() - (grid->viewport()->width() - atFirst.center().x()) - 5, scan->height());
    QCoreApplication::processEvents();
    const QRect cut = grid->visualRect(index);
    QVERIFY2(
        cut.right() > grid->viewport()->width() && cut.left() + 10 < grid->viewport()->width(),
        qPrintable(QStringLiteral("%1..%2 in %3").arg(cut.left()).arg(cut.right()).arg(grid->viewport()->width())));
    const int scrolledBefore = grid->horizontalScrollBar()->value();

    const QPoint press(cut.left() + 5, cut.center().y());
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, press);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, press);
    QComboBox* list = Child<QComboBox>(scan.get(), "ComboForGSD");
    QVERIFY(list->isVisible());
    // Whatever the table scrolls on its own after a press has happened.
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    QVERIFY(grid->horizontalScrollBar()->value() > scrolledBefore);
    const QRect shown = grid->visualRect(index);
    QVERIFY(shown.right() <= grid->viewport()->width());
    QCOMPARE(list->pos(), grid->viewport()->mapTo(scan.get(), shown.topLeft()));
    QCOMPARE(list->width(), shown.width());
    list->hidePopup();
    scan->Form_MouseDown();
  }

  void choosingAnotherModuleChangesOnlyItsCell() {
    auto scan = Scan();
    scan->show();
    // A black module name opens no list and gives the buttons back.
    scan->MSFlexGridNetworkScan_MouseDown(kSameRow + 1, NetworkScan::ColModule);
    QVERIFY(!Child<QComboBox>(scan.get(), "ComboForModule")->isVisible());
    QVERIFY(Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());

    scan->MSFlexGridNetworkScan_MouseDown(kSameRow + 2, NetworkScan::ColModule);
    QComboBox* list = Child<QComboBox>(scan.get(), "ComboForModule");
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(1), QStringLiteral("Beta"));
    QVERIFY(!Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
    // The list lies over the cell it edits.
    const QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    const QRect cell = grid->visualRect(grid->model()->index(kSameRow + 1, NetworkScan::ColModule));
    QCOMPARE(list->pos(), grid->viewport()->mapTo(scan.get(), cell.topLeft()));
    list->hidePopup();
    list->setCurrentIndex(1);
    scan->ComboForModule_Click();
    QVERIFY(!list->isVisible());
    QVERIFY(Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
    QCOMPARE(scan->CellText(kSameRow + 2, NetworkScan::ColModule), QStringLiteral("Beta"));
    QCOMPARE(scan->CellText(kSameRow, NetworkScan::ColModule), QStringLiteral("Alpha"));
    QVERIFY(scan->Mark(kSameRow) == ScanMark::Selected);
    QCOMPARE(scan->AdoptedStationStrings().first(),
             QStringLiteral("TSTSAME.GSD@10@0x0C03@Scan test same bytes@0@Alpha@Gamma@Beta"));

    // A click on the window closes an open list without a choice.
    scan->MSFlexGridNetworkScan_MouseDown(kSameRow, NetworkScan::ColModule);
    QVERIFY(list->isVisible());
    scan->Form_MouseDown();
    QVERIFY(!list->isVisible());
    QVERIFY(Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
    QCOMPARE(scan->CellText(kSameRow, NetworkScan::ColModule), QStringLiteral("Alpha"));
    // Esc closes the module list.
    scan->MSFlexGridNetworkScan_MouseDown(kSameRow, NetworkScan::ColModule);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QVERIFY(Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
  }

  // Both in-place lists: a key they refuse chooses nothing and leaves them
  // open with the focus; their commit applies the choice once.
  void inPlaceLists_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("module") << QStringLiteral("ComboForModule");
    QTest::newRow("GSD file") << QStringLiteral("ComboForGSD");
  }
  void inPlaceLists() {
    QFETCH(QString, list);
    auto scan = Scan();
    scan->show();
    QVERIFY(QTest::qWaitForWindowActive(scan.get()));
    const bool module = list == QLatin1String("ComboForModule");
    const int row = module ? kSameRow + 2 : kPfxRow;
    const int column = module ? NetworkScan::ColModule : NetworkScan::ColGsd;
    int evaluations = 0;
    PbCore::Instance().SetResultOverride([&evaluations](const char* call) -> std::optional<int32_t> {
      if (std::strcmp(call, "PBCORE_GetConfigData") == 0) ++evaluations;
      return std::nullopt;
    });
    // Texts the cell took (a colour change is no choice).
    int cellWrites = 0;
    QString cellText = scan->CellText(row, column);
    QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    const auto watch = connect(grid, &QTableWidget::itemChanged, this, [&](QTableWidgetItem* item) {
      if (item->row() != row - 1 || item->column() != column || item->text() == cellText) return;
      cellText = item->text();
      ++cellWrites;
    });
    EditorCase c;
    c.open = [&] {
      scan->MSFlexGridNetworkScan_MouseDown(row, column);
      return Child<QComboBox>(scan.get(), list.toLatin1().constData());
    };
    if (module) {
      // No entry starts with Q; Down chooses the next one, which the cell
      // takes at once.
      c.refusedKey = Qt::Key_Q;
      c.writes = [&] { return cellWrites; };
      c.commit = [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Down); };
    } else {
      // The file list does not react to Escape; Enter evaluates the row with
      // the file chosen.
      c.refusedKey = Qt::Key_Escape;
      c.writes = [&] { return evaluations; };
    }
    RunEditorCase(c, Boxes());
    disconnect(watch);
    PbCore::Instance().SetResultOverride(nullptr);
    QVERIFY(!Child<QComboBox>(scan.get(), list.toLatin1().constData())->isVisible());
    QVERIFY(Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
    if (module) QCOMPARE(scan->CellText(row, column), QStringLiteral("Beta"));
  }

  // The lists lie over the table. A click on the table's scroll bar scrolls
  // it and is no leaving: the list stays open with the focus and nothing is
  // chosen or evaluated; its commit then applies the choice once.
  void aListStaysOpenWhileTheTableScrolls_data() { inPlaceLists_data(); }
  void aListStaysOpenWhileTheTableScrolls() {
    QFETCH(QString, list);
    auto scan = Scan();
    scan->show();
    QVERIFY(QTest::qWaitForWindowActive(scan.get()));
    const bool module = list == QLatin1String("ComboForModule");
    const int row = module ? kSameRow + 2 : kPfxRow;
    const int column = module ? NetworkScan::ColModule : NetworkScan::ColGsd;
    QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    // Low enough to scroll, high enough to show the row.
    grid->resize(grid->width(), grid->horizontalHeader()->height() + (row + 2) * grid->rowHeight(0));
    QApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    QVERIFY(bar->isVisible());
    int evaluations = 0;
    PbCore::Instance().SetResultOverride([&evaluations](const char* call) -> std::optional<int32_t> {
      if (std::strcmp(call, "PBCORE_GetConfigData") == 0) ++evaluations;
      return std::nullopt;
    });
    const QString before = scan->CellText(row, column);
    scan->MSFlexGridNetworkScan_MouseDown(row, column);
    auto* editor = Child<QComboBox>(scan.get(), list.toLatin1().constData());
    QVERIFY(editor->isVisible());
    // The list opens dropped down; the user closes the drop-down first.
    editor->hidePopup();
    scan->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(scan.get()));
    QTRY_VERIFY_WITH_TIMEOUT(HasEditorFocus(editor), kPatience);
    ClickScrollBarArrow(bar);
    QApplication::processEvents();
    QCOMPARE(bar->value(), 1);
    QVERIFY(editor->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(HasEditorFocus(editor), kPatience);
    QCOMPARE(scan->CellText(row, column), before);
    QCOMPARE(evaluations, 0);
    QVERIFY(!Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
    QTest::keyClick(editor, module ? Qt::Key_Down : Qt::Key_Return);
    QApplication::processEvents();
    PbCore::Instance().SetResultOverride(nullptr);
    if (module)
      QCOMPARE(scan->CellText(row, column), QStringLiteral("Beta"));
    else
      QCOMPARE(evaluations, 1);
  }

  // However a list is closed without a choice, the window's buttons come
  // back: a click on the table's empty part leaves the list's own blue cell
  // the current one.
  void closingAListGivesTheButtonsBack_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("click");
    for (const char* list : {"ComboForModule", "ComboForGSD"}) {
      for (const char* click :
           {"empty part of the table", "empty part of the table, drop-down open", "another cell", "window"})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(list), QLatin1String(click))))
            << QString::fromLatin1(list) << QString::fromLatin1(click);
    }
  }
  void closingAListGivesTheButtonsBack() {
    QFETCH(QString, list);
    QFETCH(QString, click);
    auto scan = Scan();
    scan->show();
    QVERIFY(QTest::qWaitForWindowActive(scan.get()));
    const bool module = list == QLatin1String("ComboForModule");
    scan->MSFlexGridNetworkScan_MouseDown(module ? kSameRow + 2 : kPfxRow,
                                          module ? NetworkScan::ColModule : NetworkScan::ColGsd);
    auto* combo = Child<QComboBox>(scan.get(), list.toLatin1().constData());
    QVERIFY(combo->isVisible());
    QVERIFY(!Child<QPushButton>(scan.get(), "cmdRescan")->isEnabled());
    // The list opens dropped down; one click beside it closes both.
    const bool dropped = click.endsWith(QLatin1String("drop-down open"));
    if (dropped)
      QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), kPatience);
    else
      combo->hidePopup();

    QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    QWidget* viewport = grid->viewport();
    QVERIFY(grid->rowAt(viewport->height() - 3) < 0);
    const QPoint empty(5, viewport->height() - 3);
    if (dropped) {
      // The drop-down has the mouse: the press on the table comes to it, as
      // the window system delivers it, and goes no further.
      QWidget* dropDown = combo->view()->window();
      const QPoint global = viewport->mapToGlobal(empty);
      QMouseEvent press(QEvent::MouseButtonPress, dropDown->mapFromGlobal(global), global, Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(dropDown, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, dropDown->mapFromGlobal(global), global, Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      if (dropDown->isVisible()) QApplication::sendEvent(dropDown, &release);
    } else if (click.startsWith(QLatin1String("empty part of the table"))) {
      QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    } else if (click == QLatin1String("another cell")) {
      const QRect cell = grid->visualRect(grid->model()->index(0, NetworkScan::ColAddress));
      QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
    } else {
      QTest::mouseClick(scan.get(), Qt::LeftButton, {}, QPoint(scan->width() - 3, scan->height() - 3));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!combo->view()->isVisible(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(!combo->isVisible(), kPatience);
    for (const char* button :
         {"cmdSelectAll", "cmdDeselectAll", "cmdRescan", "cmdAdoptSelectedSlaves", "cmdCancel", "cmdHelp"})
      QVERIFY2(Child<QPushButton>(scan.get(), button)->isEnabled(), button);
  }

  // The hover help tells what is under the pointer now: an open list hides
  // it, and a choice made while the pointer stays put shows the new name.
  void hoverHelpFollowsAListChoice() {
    auto scan = Scan();
    scan->show();
    QVERIFY(QTest::qWaitForWindowActive(scan.get()));
    QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    const int row = kSameRow + 2;
    const QPoint at = grid->visualRect(grid->model()->index(row - 1, NetworkScan::ColModule)).center();
    QCursor::setPos(grid->viewport()->mapToGlobal(at));
    scan->MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    frmHelp* help = scan->HoverHelp();
    QVERIFY(help->isVisible());
    QCOMPARE(help->Label1->text(), QStringLiteral("Alpha"));

    scan->MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColModule);
    auto* list = Child<QComboBox>(scan.get(), "ComboForModule");
    QVERIFY(list->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!help->isVisible(), kPatience);
    list->hidePopup();
    list->setCurrentIndex(1);
    scan->ComboForModule_Click();
    QVERIFY(!list->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), kPatience);
    QCOMPARE(help->Label1->text(), QStringLiteral("Beta"));
    scan->hide();
  }

  // The hover help of a long name next to the screen's right edge is drawn
  // whole on the screen.
  void hoverHelpStaysOnTheScreen() {
    auto scan = Scan();
    scan->show();
    QVERIFY(QTest::qWaitForWindowExposed(scan.get()));
    QTableWidget* grid = Child<QTableWidget>(scan.get(), "MSFlexGridNetworkScan");
    const QString name = QStringLiteral("A module name long enough to reach far beyond the edge of any screen, W");
    grid->item(kSameRow - 1, NetworkScan::ColModule)->setText(name);
    const QRect screen = scan->screen()->availableGeometry();
    const QPoint at = grid->visualRect(grid->model()->index(kSameRow - 1, NetworkScan::ColModule)).center();
    // The window moves so that the cell's centre lies 10 pixels from the edge.
    scan->move(scan->pos() + QPoint(screen.right() - 10 - grid->viewport()->mapToGlobal(at).x(), 0));
    QTRY_COMPARE_WITH_TIMEOUT(grid->viewport()->mapToGlobal(at).x(), screen.right() - 10, kPatience);
    QCursor::setPos(grid->viewport()->mapToGlobal(at));
    scan->MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    frmHelp* help = scan->HoverHelp();
    QVERIFY(help->isVisible());
    QCOMPARE(help->Label1->text(), name);
    QVERIFY(help->width() > 100);
    QVERIFY2(
        screen.contains(help->geometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(help->x()).arg(help->y()).arg(help->width()).arg(help->height())));
    scan->hide();
  }

  void helpPlacesKeepToTheScreen_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("place");
    const QSize size(300, 40);
    QTest::newRow("room everywhere") << QPoint(400, 300) << size << QRect(QPoint(398, 318), size);
    QTest::newRow("right edge") << QPoint(790, 300) << size << QRect(QPoint(500, 318), size);
    QTest::newRow("bottom edge") << QPoint(400, 590) << size << QRect(QPoint(398, 549), size);
    QTest::newRow("corner") << QPoint(799, 599) << size << QRect(QPoint(500, 558), size);
    QTest::newRow("wider than the screen")
        << QPoint(400, 300) << QSize(900, 40) << QRect(QPoint(0, 318), QSize(900, 40));
  }
  void helpPlacesKeepToTheScreen() {
    QFETCH(QPoint, pointer);
    QFETCH(QSize, size);
    QFETCH(QRect, place);
    QCOMPARE(NetworkScan::HelpGeometry(pointer, size, QRect(0, 0, 800, 600)), place);
  }

  void marksToggleOnlyWhereTheyMay() {
    auto scan = Scan();
    // Ticked, unticked, ticked again; a crossed mark and a module row's
    // empty mark never change.
    scan->MSFlexGridNetworkScan_MouseDown(kSameRow, NetworkScan::ColMark);
    QVERIFY(scan->Mark(kSameRow) == ScanMark::Unselected);
    scan->MSFlexGridNetworkScan_MouseDown(kSameRow, NetworkScan::ColMark);
    QVERIFY(scan->Mark(kSameRow) == ScanMark::Selected);
    scan->MSFlexGridNetworkScan_MouseDown(kNoFitRow, NetworkScan::ColMark);
    QVERIFY(scan->Mark(kNoFitRow) == ScanMark::Fixed);
    scan->MSFlexGridNetworkScan_MouseDown(kSameRow + 1, NetworkScan::ColMark);
    QVERIFY(scan->Mark(kSameRow + 1) == ScanMark::None);
    // A ticked station whose bytes fit no module is adopted without modules.
    scan->SetMark(kNoFitRow, ScanMark::Selected, NetworkScan::kGreen);
    QCOMPARE(scan->AdoptedStationStrings().last(), QStringLiteral("TSTNOFIT.GSD@13@0x0C04@Scan test no fit@0"));
  }
};

QTEST_MAIN(ScanMatchingTest)
#include "test_scanmatching.moc"
