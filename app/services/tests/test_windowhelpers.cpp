// Key filters of numeric boxes, list-view cell helpers, control-array look-up,
// tab focus and menu captions.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include <array>

#include "Patience.h"
#include "TestFolder.h"
#include "TextRoutes.h"
#include "services/InPlaceEditor.h"
#include "services/KeyFilters.h"
#include "services/ListViewHelpers.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

// The kinds of boxes that take only digits or hexadecimal values, each as
// the program's windows build it.
enum class NumberBox {
  Checked,      // a checked box with a digits key filter (the bus parameters)
  KeyFiltered,  // a plain box with the shared key filter (decimal or hex)
  HexValues,    // a checked box of hexadecimal values (DP-V1 data)
  InPlace,      // an in-place field with its character check (start addresses)
  Validator,    // a box with a validator besides its key filter (slave address)
};

void LoadTexts(const TestFolder& folder) {
  folder.WriteLanguage(QStringLiteral("English"),
                       "<Error><ErrorOnlyNumerical>Numbers only.</ErrorOnlyNumerical>"
                       "<ErrorOnlyHexValue>Hexadecimal values only.</ErrorOnlyHexValue>"
                       "<ErrGeneral>Error</ErrGeneral></Error>");
  Globals().LanguageName = QStringLiteral("English");
  SetTrellanXmlLng();
}

// A report list with three columns of 150, 300 and 450 twips (10, 20, 30 px).
struct ReportList {
  QStandardItemModel model{4, 3};
  QTreeView view;
  ReportList() {
    view.setModel(&model);
    view.setRootIsDecorated(false);
    view.header()->setStretchLastSection(false);
    view.header()->setMinimumSectionSize(5);
    for (int c = 0; c < 3; ++c) view.header()->resizeSection(c, 10 * (c + 1));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    view.resize(40, 200);
    view.show();
  }
};

}  // namespace

class WindowHelpersTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::setApplicationName(QStringLiteral("Trellan")); }

  // A window whose painting a command holds paints while a message box or
  // dialog of that command is up, so that it draws where the box was once
  // the box closes; it is held again afterwards, and free at the end. An
  // inner hold of the same window leaves it to the outer one.
  void heldPaintingLetsGoWhileAModalWindowIsUp() {
    QWidget window;
    window.resize(300, 200);
    window.show();
    {
      PaintingHeld held(&window);
      QVERIFY(!window.updatesEnabled());
      {
        PaintingHeld inner(&window);
        QVERIFY(!window.updatesEnabled());
        QDialog dialog(&window);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(window.updatesEnabled());
        // A window that is not modal draws over nothing of the command's.
        QWidget tool(&window, Qt::Tool);
        tool.show();
        tool.hide();
        QVERIFY(window.updatesEnabled());
        dialog.hide();
        QVERIFY(!window.updatesEnabled());
      }
      QVERIFY(!window.updatesEnabled());
      // A real message box, closed by Enter.
      SetMessageBoxHandler(nullptr);
      bool drawnUnderTheBox = false;
      QTimer::singleShot(0, &window, [&window, &drawnUnderTheBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        drawnUnderTheBox = box != nullptr && window.updatesEnabled();
        if (box != nullptr) QTest::keyClick(box, Qt::Key_Return);
      });
      QCOMPARE(MsgBox(QStringLiteral("Read this."), MsgOkOnly, QStringLiteral("Note")), int(MsgAnsOk));
      QVERIFY(drawnUnderTheBox);
      QVERIFY(!window.updatesEnabled());
    }
    QVERIFY(window.updatesEnabled());
  }

  // A view is fitted to the room of a shown area; an area not shown yet (a
  // project opened from the command line before the main window has its
  // size) is no measure: the view keeps its size there and is fitted once
  // the area shows.
  void aFrameFitsTheRoomOfAShownAreaOnly() {
    QMdiArea area;
    area.resize(300, 200);
    const QSize wanted(500, 400);
    auto* content = new QWidget;
    content->resize(wanted);
    QMdiSubWindow* frame = area.addSubWindow(content);
    const QSize decoration = frame->size() - frame->contentsRect().size();
    FitMdiFrame(frame, wanted, QPoint(10, 10));
    QCOMPARE(frame->size(), wanted + decoration);
    QCOMPARE(frame->pos(), QPoint(10, 10));

    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QTRY_VERIFY_WITH_TIMEOUT(QRect(QPoint(0, 0), area.maximumViewportSize()).contains(frame->geometry()), kPatience);
    QCOMPARE(frame->pos(), QPoint(10, 10));
  }

  void keyFiltersPassExactlyTheirCharacters_data() {
    // 0 digits, 1 digits or hex, 2 the same keys in a box of hexadecimal values
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("passes");
    auto row = [](int filter, int key, bool passes) {
      static const char* const kNames[] = {"number", "hex", "hex value"};
      QTest::addRow("%s %d", kNames[filter], key) << filter << key << passes;
    };
    for (char c = '0'; c <= '9'; ++c) row(0, c, true);
    for (int key : {8, 12, 27, 13, 9, 32, 45, 46, 47, 3, 0}) row(0, key, true);
    for (int key : {int('a'), int('A'), int('x'), int(':'), int(';'), int('F'), 127, 200}) row(0, key, false);
    for (int filter : {1, 2}) {
      for (char c : QByteArray("0123456789ABCDEFabcdefx,;.-")) row(filter, c, true);
      for (int key : {8, 13, 32, 27}) row(filter, key, true);
      for (int key : {int('X'), int('G'), int('g'), int('/'), int(':'), 3, 22, 9, 12, 0}) row(filter, key, false);
    }
  }
  void keyFiltersPassExactlyTheirCharacters() {
    QFETCH(int, filter);
    QFETCH(int, key);
    QFETCH(bool, passes);
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    LoadTexts(folder);
    int16_t ascii = static_cast<int16_t>(key);
    const int16_t result = filter == 0   ? NumberPressed(ascii)
                           : filter == 1 ? NumberOrHexValuePressed(ascii)
                                         : HexValuePressed(ascii);
    QCOMPARE(result, int16_t(passes ? 1 : 0));
    QCOMPARE(int(ascii), passes ? key : 0);
    QCOMPARE(boxes.shown.size(), passes ? 0 : 1);
    if (!passes) {
      QCOMPARE(boxes.shown[0].text,
               filter == 2 ? QStringLiteral("Hexadecimal values only.") : QStringLiteral("Numbers only."));
      QCOMPARE(boxes.shown[0].title, QStringLiteral("Error"));
      QCOMPARE(boxes.shown[0].style, int(MsgInformation));
    }
  }

  void rejectedKeyWithoutTextsIsDroppedSilently() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    int16_t ascii = 'q';
    QCOMPARE(NumberPressed(ascii), int16_t(0));
    QCOMPARE(ascii, int16_t(0));
    QCOMPARE(boxes.shown.size(), 0);
  }

  void installedFilterKeepsRejectedKeysFromTheBox() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    LoadTexts(folder);
    QLineEdit hex;
    InstallKeyFilter(&hex, KeyFilterKind::NumberOrHex);
    hex.show();
    QTest::keyClicks(&hex, QStringLiteral("0x1F,G"));
    QCOMPARE(hex.text(), QStringLiteral("0x1F,"));
    QCOMPARE(boxes.shown.size(), 1);
    // Keys that type no character (arrows, Delete) and Tab are no key presses
    // of the box's character filter.
    QTest::keyClick(&hex, Qt::Key_Left);
    QTest::keyClick(&hex, Qt::Key_Delete);
    QCOMPARE(hex.text(), QStringLiteral("0x1F"));
    QTest::keyClick(&hex, Qt::Key_Backspace);
    QCOMPARE(hex.text(), QStringLiteral("0x1"));
    QCOMPARE(boxes.shown.size(), 1);

    QLineEdit digits;
    InstallKeyFilter(&digits, KeyFilterKind::Number);
    digits.show();
    QTest::keyClicks(&digits, QStringLiteral("12a-3"));
    QCOMPARE(digits.text(), QStringLiteral("12-3"));
    QCOMPARE(boxes.shown.size(), 2);
  }

  // Shortcuts keep their editing meaning in a filtered box; a paste goes in
  // only when the filter takes each of its characters.
  void filteredBoxesKeepTheirShortcuts() {
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    LoadTexts(folder);
    QClipboard& clipboard = *QApplication::clipboard();
    for (const KeyFilterKind kind : {KeyFilterKind::Number, KeyFilterKind::NumberOrHex}) {
      boxes.shown.clear();
      QLineEdit box;
      InstallKeyFilter(&box, kind);
      box.show();
      box.setText(QStringLiteral("12"));
      QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
      QCOMPARE(box.selectedText(), QStringLiteral("12"));
      QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(clipboard.text(), QStringLiteral("12"));
      clipboard.setText(QStringLiteral("34"));
      QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box.text(), QStringLiteral("34"));
      QVERIFY(boxes.shown.isEmpty());
      clipboard.setText(QStringLiteral("5q"));
      QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box.text(), QStringLiteral("34"));
      QCOMPARE(boxes.shown.size(), 1);
    }
  }

  // A text that reaches a number box other than typed goes in only when each
  // of its characters would be taken typed: otherwise nothing of it goes in,
  // and the user reads the message a refused typed key gets.
  void aPasteIntoANumberBoxGoesInWholeOrNotAtAll_data() {
    using text_routes::Route;
    text_routes::AddBoxRouteRows(
        {std::pair{"checked digits box", NumberBox::Checked}, std::pair{"key-filtered box", NumberBox::KeyFiltered},
         std::pair{"hexadecimal values box", NumberBox::HexValues}, std::pair{"in-place field", NumberBox::InPlace},
         std::pair{"box with a validator", NumberBox::Validator}},
        [](NumberBox box, Route route) {
          if (route == Route::Typed) return false;
          const bool checked = box == NumberBox::Checked || box == NumberBox::HexValues;
          // A checked box takes no drop and no middle-button paste at all; an
          // open in-place field offers no context menu.
          if (checked && (route == Route::Drop || route == Route::MiddleButton)) return false;
          return !(box == NumberBox::InPlace && route == Route::ContextMenu);
        });
  }
  void aPasteIntoANumberBoxGoesInWholeOrNotAtAll() {
    QFETCH(int, box);
    QFETCH(int, route);
    const auto kind = static_cast<NumberBox>(box);
    const auto by = static_cast<text_routes::Route>(route);
    TestFolder folder;
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    LoadTexts(folder);
    QWidget window;
    QLineEdit* field = nullptr;
    switch (kind) {
      case NumberBox::Checked:
      case NumberBox::HexValues: {
        auto* checked = new ValidatingLineEdit(&window);
        const bool hex = kind == NumberBox::HexValues;
        checked->KeyPress = [hex](int16_t& key) { hex ? HexValuePressed(key) : NumberPressed(key); };
        TakesTypedCharactersOnly(checked, hex ? KeyFilterKind::HexValue : KeyFilterKind::Number);
        field = checked;
        break;
      }
      case NumberBox::KeyFiltered:
        field = new QLineEdit(&window);
        InstallKeyFilter(field, KeyFilterKind::NumberOrHex);
        break;
      case NumberBox::InPlace: {
        field = new QLineEdit(&window);
        auto* editor = new InPlaceEditor(field, &window);
        editor->SetOpensOnFocus(true);
        editor->RefuseChar = [](QChar ch) {
          auto key = static_cast<int16_t>(ch.unicode());
          return NumberPressed(key) == 0;
        };
        TakesTypedCharactersOnly(field, KeyFilterKind::Number);
        break;
      }
      case NumberBox::Validator:
        field = new QLineEdit(&window);
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), field));
        InstallKeyFilter(field, KeyFilterKind::Number);
        break;
    }
    field->setGeometry(10, 10, 200, 24);
    window.resize(240, 60);
    field->setText(QStringLiteral("150"));
    window.show();
    window.activateWindow();
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->end(false);
    const QString refusal =
        kind == NumberBox::HexValues ? QStringLiteral("Hexadecimal values only.") : QStringLiteral("Numbers only.");

    // One character no typed key brings: nothing of the text, and the message.
    text_routes::Enter(field, by, QStringLiteral("1q2"));
    QCOMPARE(field->text(), QStringLiteral("150"));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, refusal);
    // Each character one a typed key brings: the text whole, without a word.
    field->end(false);
    text_routes::Enter(field, by, QStringLiteral("42"));
    QCOMPARE(field->text(), QStringLiteral("15042"));
    QCOMPARE(boxes.shown.size(), 1);
    // The clipboard is the user's: nothing here rewrites it.
    if (by == text_routes::Route::PasteKey) QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("42"));
  }

  void keyCodesOfKeyPresses() {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)));
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xE4)));
    QCOMPARE(KeyAsciiOf(tab), -1);
    QCOMPARE(KeyAsciiOf(enter), 13);
    QCOMPARE(KeyAsciiOf(left), -1);
    QCOMPARE(KeyAsciiOf(euro), int('?'));
    QCOMPARE(KeyAsciiOf(umlaut), 0xE4);
  }

  void hitTestPointIsRoundedHalfToEven() {
    QCOMPARE(TwipsToHitTestPixels(157, 15), 10);
    QCOMPARE(TwipsToHitTestPixels(22.5, 15), 2);
    QCOMPARE(TwipsToHitTestPixels(37.5, 15), 2);
    QCOMPARE(TwipsToHitTestPixels(52.5, 15), 4);
  }

  void hitTestFindsTheCellUnderThePoint() {
    ReportList list;
    QRect cell;
    QVERIFY(ListView_GetSubItemRect(&list.view, 2, 1, kLvirLabel, cell));
    const QPoint centre = cell.center();
    LvHitTestInfo record;
    HitTest(&list.view, float(centre.x() * 15), float(centre.y() * 15), record);
    QCOMPARE(record.x, centre.x());
    QCOMPARE(record.y, centre.y());
    QCOMPARE(record.item, 2);
    QCOMPARE(record.subItem, 1);
    QCOMPARE(record.flags, kLvhtOnItemLabel);
    // Below the last row: no item.
    HitTest(&list.view, 15.0f * 5, 15.0f * 190, record);
    QCOMPARE(record.item, -1);
    QCOMPARE(record.flags, kLvhtNowhere);
  }

  void subItemRectangleOfACell() {
    ReportList list;
    QRect cell(1, 2, 3, 4);
    QVERIFY(ListView_GetSubItemRect(&list.view, 1, 2, kLvirLabel, cell));
    QCOMPARE(cell.width(), 30);
    QRect row;
    QVERIFY(ListView_GetSubItemRect(&list.view, 1, 0, kLvirBounds, row));
    QCOMPARE(row.width(), 60);
    QCOMPARE(row.top(), cell.top());
    // The cell lies below the column headers, in the list view's coordinates.
    QVERIFY(cell.top() >= list.view.header()->height());
    QRect untouched(1, 2, 3, 4);
    QVERIFY(!ListView_GetSubItemRect(&list.view, 9, 0, kLvirLabel, untouched));
    QVERIFY(!ListView_GetSubItemRect(&list.view, 0, 3, kLvirLabel, untouched));
    QCOMPARE(untouched, QRect(1, 2, 3, 4));
  }

  void columnScrollDistance() {
    const QList<double> widths = {150, 300, 450};
    QCOMPARE(ColumnScrollPixels(widths, 3, 15), 60);
    QCOMPARE(ColumnScrollPixels(widths, 3, 12), 75);
    QCOMPARE(ColumnScrollPixels(widths, 3, 14), 65);
    QCOMPARE(ColumnScrollPixels(widths, 2, 15), 30);
    QCOMPARE(ColumnScrollPixels(widths, 1, 15), 0);
    QCOMPARE(ColumnScrollPixels(widths, 0, 15), 0);
    QCOMPARE(ColumnScrollPixels(widths, 4, 15), 0);
  }

  void scrollingToAColumnStartsTheListAtItsRightEdge() {
    ReportList list;
    list.view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScrollBar* bar = list.view.horizontalScrollBar();
    QVERIFY(bar->maximum() >= 20);
    LVScrollToColumn(&list.view, 2);
    QCOMPARE(bar->value(), std::min(30, bar->maximum()));
    LVScrollToColumn(&list.view, 1);
    QCOMPARE(bar->value(), 0);
    bar->setValue(bar->maximum());
    LVScrollToColumn(&list.view, 7);
    QCOMPARE(bar->value(), 0);
    QVERIFY(list.view.updatesEnabled());
  }

  void controlArrayElementsByNameAndIndex() {
    QWidget window;
    for (int i = 1; i <= 4; ++i) {
      auto* glyph = new QWidget(&window);
      glyph->setObjectName(QStringLiteral("NodeGlyph"));
      SetControlIndex(glyph, i);
    }
    auto* single = new QWidget(&window);
    single->setObjectName(QStringLiteral("Picture1"));
    QVERIFY(ControlExists(&window, QStringLiteral("NodeGlyph"), 4));
    QVERIFY(ControlExists(&window, QStringLiteral("nodeglyph"), 1));
    QVERIFY(!ControlExists(&window, QStringLiteral("NodeGlyph"), 5));
    // A control outside an array has no index and never matches.
    QVERIFY(!ControlExists(&window, QStringLiteral("Picture1"), 0));
    auto* fifth = new QWidget(&window);
    fifth->setObjectName(QStringLiteral("NodeGlyph"));
    SetControlIndex(fifth, 5);
    QVERIFY(ControlExists(&window, QStringLiteral("NODEGLYPH"), 5));
  }

  void changeTabFocusesTheControlWhenItCanTakeIt() {
    QWidget window;
    auto* tab = new QPushButton(&window);
    auto* other = new QPushButton(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    ChangeTab(&window, 39, tab);
    QTRY_VERIFY_WITH_TIMEOUT(tab->hasFocus(), kPatience);
    other->setFocus();
    tab->setEnabled(false);
    ChangeTab(&window, 37, tab);
    QVERIFY(!tab->hasFocus());
  }

  // A click on any tab, the first as well as the others, leaves the keys
  // with the tab strip, though the window's page change put the focus on a
  // box of the new page (as the monitors and property dialogs do), and so
  // does a click on the tab already current.
  void aClickOnAnyTabGivesTheStripTheFocus_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("first") << 1 << 0;
    QTest::newRow("middle") << 0 << 1;
    QTest::newRow("last") << 0 << 2;
    QTest::newRow("first, current") << 0 << 0;
  }
  void aClickOnAnyTabGivesTheStripTheFocus() {
    QFETCH(int, from);
    QFETCH(int, to);
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    std::array<QLineEdit*, 3> boxes{};
    for (int i = 0; i < 3; ++i) {
      auto* page = new QWidget;
      boxes[size_t(i)] = new QLineEdit(page);
      tabs->addTab(page, QStringLiteral("Page %1").arg(i));
    }
    TabsTakeFocusOnClick(tabs->tabBar());
    // The window's own answer to a click puts the focus on the page's box.
    QObject::connect(tabs, &QTabWidget::currentChanged, &window, [&boxes](int i) { boxes[size_t(i)]->setFocus(); });
    tabs->resize(400, 200);
    window.resize(420, 220);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    tabs->setCurrentIndex(from);
    boxes[size_t(from)]->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(boxes[size_t(from)]->hasFocus(), kPatience);

    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(to).center());
    QCOMPARE(tabs->currentIndex(), to);
    QTRY_VERIFY2_WITH_TIMEOUT(
        bar->hasFocus(),
        qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")),
        kPatience);
    // And it stays there: nothing queued takes it away again.
    QTest::qWait(20);
    QVERIFY(bar->hasFocus());
    QTest::keyClick(bar, to == 2 ? Qt::Key_Left : Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), to == 2 ? 1 : to + 1);
  }

  // A window that works over a disabled window it belongs to (the scan
  // window over the main window): a click on the disabled window makes that
  // the active one, and a box or file dialog opened then belongs to the
  // window working over it, so that it takes input. An enabled active window
  // keeps its boxes.
  void aBoxBelongsToTheWindowWorkingOverADisabledOne() {
    QWidget main;
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* working = new QWidget(&main, Qt::Dialog);
    working->resize(200, 100);
    working->show();
    QVERIFY(QTest::qWaitForWindowExposed(working));
    working->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), working);
    QCOMPARE(DialogOwner(), working);

    main.setEnabled(false);
    working->setEnabled(true);
    main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(DialogOwner(), working);
    QMessageBox box(DialogOwner());
    QVERIFY(box.isEnabled());

    // Nothing works over it: no owner that would disable the box.
    working->hide();
    QCOMPARE(DialogOwner(), nullptr);
    main.setEnabled(true);
    QCOMPARE(DialogOwner(), &main);
  }

  // No window of the program is active (another program's window has the
  // focus, or a file dialog has just closed and the window system has not
  // given the focus back yet): a box belongs to the modal window that works,
  // else to the main window, never to none. A box of none would be
  // transient for the program as a whole and stay on screen when the main
  // window is minimised.
  void aBoxWithNoWindowActiveBelongsToTheMainWindow() {
    QMainWindow main;
    WindowRegistry::Instance().Add(&main);
    const auto unregister = qScopeGuard([&main] { WindowRegistry::Instance().Remove(&main); });
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A window that is none of the program's widgets takes the focus.
    QWindow elsewhere;
    elsewhere.resize(100, 100);
    const auto takeFocus = [&elsewhere] {
      elsewhere.show();
      elsewhere.requestActivate();
      return QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; });
    };
    QVERIFY(takeFocus());
    QCOMPARE(DialogOwner(), &main);
    QMessageBox box(DialogOwner());
    QCOMPARE(box.parentWidget(), &main);

    QDialog modal(&main);
    modal.setModal(true);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    QVERIFY(takeFocus());
    QCOMPARE(DialogOwner(), &modal);
    modal.hide();
    elsewhere.hide();
  }

  void menuCaptionsTakeEveryAccessKeyMark() {
    QCOMPARE(GetMenuWithAlt(QStringLiteral("@File")), QStringLiteral("&File"));
    QCOMPARE(GetMenuWithAlt(QStringLiteral("Save @as @PDF")), QStringLiteral("Save &as &PDF"));
    QCOMPARE(GetMenuWithAlt(QStringLiteral("Plain")), QStringLiteral("Plain"));
  }
};

QTEST_MAIN(WindowHelpersTest)
#include "test_windowhelpers.moc"
