// The room of the text boxes that edit a text of the project: every box, a
// line box as a multi-line one, refuses by every route a text comes by what
// would make its text longer, whole, and says so naming the room. A
// multi-line box counts each line break as the project keeps it: a stored
// one as it was stored (CR LF two, LF or CR one), a new one as the text's
// own. A stored text longer than a box's typing limit is shown whole up to
// the bound of every text of the project, and an edit keeps every stored
// character the user did not delete.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "TestFolder.h"
#include "TextRoutes.h"
#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/TextBound.h"
#include "services/TrellanXml.h"

using namespace text_routes;

namespace {

enum class Box { Line, MultiLine };

// Room of the boxes of the table: "Motor" and three more characters.
constexpr int kRoom = 8;

std::unique_ptr<QWidget> MakeBox(Box kind) {
  if (kind == Box::Line) {
    auto box = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
    BoundTextBox(box.get(), kRoom);
    return box;
  }
  auto box = std::make_unique<QPlainTextEdit>(QStringLiteral("Motor"));
  BoundTextBox(box.get(), kRoom, LineEnds::CrLf);
  return box;
}

// At the box's end, by the route.
void Add(QWidget* box, Route route, const QString& text) {
  PutAtEnd(box);
  Enter(box, route, text);
}

}  // namespace

class TextBoundTest : public QObject {
  Q_OBJECT

  TestFolder folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

  // The room as the refusal names it: where a new line break takes two
  // characters, the message says so.
  static QString RefusalFor(int room) { return QStringLiteral("At most %1.").arg(room); }
  static QString CrLfRefusalFor(int room) { return QStringLiteral("At most %1, a line break two.").arg(room); }

 private slots:
  void initTestCase() {
    folder_.WriteLanguage(QStringLiteral("English"),
                          "<Error><ErrorTextTooLong>At most %1.</ErrorTextTooLong>"
                          "<ErrorTextTooLongCrLf>At most %1, a line break two.</ErrorTextTooLongCrLf>"
                          "<ErrGeneral>Error</ErrGeneral></Error>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
  }
  void init() { boxes_ = &ScriptMessageBoxes(); }
  void cleanup() { SetMessageBoxHandler(nullptr); }

  // Box × route: a text that fits the room arrives; one that does not is
  // refused whole, by a line box as by a multi-line one, and the refusal is
  // told once, naming the room. (The middle button pastes a stand-in
  // selection where the window system keeps none.)
  void keepsToItsRoomByEveryRoute_data() {
    AddBoxRouteRows<Box>({{"line", Box::Line}, {"multi-line", Box::MultiLine}}, [](Box, Route) { return true; });
  }
  void keepsToItsRoomByEveryRoute() {
    QFETCH(int, box);
    QFETCH(int, route);
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    QVERIFY(ShowFocused(widget.get()));
    const QString refusal = Box(box) == Box::Line ? RefusalFor(kRoom) : CrLfRefusalFor(kRoom);

    // Three characters fill the room.
    Add(widget.get(), Route(route), QStringLiteral(" |M|1"));
    ROUTE_COMPARE(Route(route), TextOf(widget.get()), QStringLiteral("Motor M1"));
    QVERIFY(boxes_->shown.isEmpty());

    // One more is too many.
    Add(widget.get(), Route(route), QStringLiteral("2"));
    ROUTE_COMPARE(Route(route), boxes_->shown.size(), 1);
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor M1"));
    QCOMPARE(boxes_->shown.front().text, refusal);
    QCOMPARE(boxes_->shown.front().style, int(MsgInformation | MsgOkOnly));
    QCOMPARE(boxes_->shown.front().title, QStringLiteral("Error"));

    // A text that would overrun the room is refused whole, not cut.
    boxes_->shown.clear();
    if (auto* line = qobject_cast<QLineEdit*>(widget.get()))
      line->setText(QStringLiteral("Motor"));
    else
      qobject_cast<QPlainTextEdit*>(widget.get())->setPlainText(QStringLiteral("Motor"));
    Add(widget.get(), Route(route), QStringLiteral(" |M|1|2"));
    ROUTE_COMPARE(Route(route), boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.front().text, refusal);
    // Typed, the keys that fit arrive before the one that does not.
    QCOMPARE(TextOf(widget.get()), Route(route) == Route::Typed ? QStringLiteral("Motor M1") : QStringLiteral("Motor"));
  }

  // A line box full to its room: a selection that a text replaces gives its
  // room back, a middle-button paste (which leaves the selection) does not.
  void aLineBoxCountsWhatIsReplaced() {
    QLineEdit box(QStringLiteral("Motor M1"));
    BoundTextBox(&box, kRoom);
    QVERIFY(ShowFocused(&box));
    box.setSelection(6, 2);
    QApplication::clipboard()->setText(QStringLiteral("P1"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("Motor P1"));
    box.setSelection(6, 2);
    QTest::keyClicks(&box, QStringLiteral("Q"));
    QCOMPARE(box.text(), QStringLiteral("Motor Q"));
    QVERIFY(boxes_->shown.isEmpty());
    box.setText(QStringLiteral("Motor M1"));
    box.setSelection(6, 2);
    Enter(&box, Route::MiddleButton, QStringLiteral("P"));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(box.text(), QStringLiteral("Motor M1"));
  }

  // The project keeps a line break of a comment as CR LF: in such a box it
  // takes two characters of the room, by a key as by a paste; a selection
  // that a text replaces gives its room back, a drop (which lands beside the
  // selection) does not.
  void lineBreaksAndSelections() {
    QPlainTextEdit box(QStringLiteral("Motor"));
    BoundTextBox(&box, kRoom, LineEnds::CrLf);
    box.show();
    box.activateWindow();
    box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QVERIFY(boxes_->shown.isEmpty());
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QCOMPARE(boxes_->shown.size(), 2);
    // A pasted CR LF is one line break of the box, two characters.
    QApplication::clipboard()->setText(QStringLiteral("\r\n"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QTest::keyClicks(&box, QStringLiteral("A"));
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\nA"));

    // Selected, "Motor" makes room for a paste of eight.
    boxes_->shown.clear();
    box.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Pump\r\nP1"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.toPlainText(), QStringLiteral("Pump\nP1"));
    QVERIFY(boxes_->shown.isEmpty());
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.toPlainText(), QStringLiteral("x"));

    // A box kept with its own line breaks counts each as one.
    QPlainTextEdit single;
    BoundTextBox(&single, 3, LineEnds::Single);
    single.show();
    single.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    QTest::keyClick(&single, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(single.toPlainText(), QStringLiteral("a\nb"));
  }

  // Deleting, moving and Tab out of a full box work as ever.
  void aFullBoxStillEdits() {
    QWidget window;
    auto* box = new QPlainTextEdit(QStringLiteral("Motor M1"), &window);
    box->setTabChangesFocus(true);
    BoundTextBox(box, kRoom, LineEnds::CrLf);
    auto* next = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText(), QStringLiteral("Motor "));
    QTest::keyClicks(box, QStringLiteral("P1"));
    QCOMPARE(box->toPlainText(), QStringLiteral("Motor P1"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("Motor P1"));
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QVERIFY(boxes_->shown.isEmpty());
  }

  // A text of the project is shown whole, beyond the typing limit, up to
  // the bound; a shorter one leaves the typing limit as the room.
  void showWholeUpToTheBound() {
    QLineEdit line;
    ShowWhole(&line, QStringLiteral("A name longer than forty characters, as a file held it"), 40);
    QCOMPARE(line.text(), QStringLiteral("A name longer than forty characters, as a file held it"));
    ShowWhole(&line, QStringLiteral("Pump"), 40);
    QCOMPARE(line.maxLength(), 40);
    const QString beyond(PBCORE_TEXT_BOUND + 5, QLatin1Char('n'));
    ShowWhole(&line, beyond, 40);
    QCOMPARE(line.text(), beyond.left(PBCORE_TEXT_BOUND));
    QCOMPARE(line.maxLength(), PBCORE_TEXT_BOUND);
    BoundTextBox(&line, 1 << 20);
    QCOMPARE(line.maxLength(), PBCORE_TEXT_BOUND);

    QPlainTextEdit plain;
    ShowWhole(&plain, QStringLiteral("a\r\nb"), 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), QStringLiteral("a\nb"));
    // Cut where the project's characters reach the bound: a CR LF that would
    // keep its CR alone is left out; a line feed of its own fits as one.
    const QString lines(PBCORE_TEXT_BOUND - 1, QLatin1Char('c'));
    ShowWhole(&plain, lines + QStringLiteral("\r\nd"), 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), lines);
    QCOMPARE(StoredText(&plain), lines);
    ShowWhole(&plain, lines + QStringLiteral("\nd"), 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), lines + QLatin1Char('\n'));
    QCOMPARE(StoredText(&plain), lines + QLatin1Char('\n'));
  }

  // A stored text at the bound whose line breaks are LF (as a file or a set
  // call gives them), CR LF, CR or a mix: the box shows it whole, each line
  // break one of its own; Ctrl+End, BackSpace and a letter keep every other
  // character as stored, a no-break space included, and one more letter is
  // refused. An edit at the other end keeps every line break between the two
  // as stored; a new line break is kept as the text's first one, and refused
  // where it would not fit.
  void storedLineBreaksAreKept_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QString>("newBreak");
    const auto row = [](const char* name, const QStringList& kinds) {
      QString text;
      for (int i = 0; text.size() < PBCORE_TEXT_BOUND; ++i)
        text += QStringLiteral("Line %1 Motor\u00a0M%1").arg(i) + kinds[i % kinds.size()];
      text.truncate(PBCORE_TEXT_BOUND);
      // Ends in a letter.
      if (text.back() == u'\r' || text.back() == u'\n') text.back() = QLatin1Char('e');
      // The lines as the box shows them: a CR LF is one line break.
      const int breaks =
          int(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).count(QLatin1Char('\n')) +
              QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).count(QLatin1Char('\r')));
      QTest::newRow(name) << text << breaks << kinds.front();
    };
    row("LF", {QStringLiteral("\n")});
    row("CR LF", {QStringLiteral("\r\n")});
    row("CR", {QStringLiteral("\r")});
    row("LF, CR LF and CR", {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")});
  }
  void storedLineBreaksAreKept() {
    QFETCH(QString, stored);
    QFETCH(int, breaks);
    QFETCH(QString, newBreak);
    QCOMPARE(stored.size(), PBCORE_TEXT_BOUND);
    QPlainTextEdit box;
    ShowWhole(&box, stored, PBCORE_TEXT_BOUND, LineEnds::CrLf);
    QVERIFY(ShowFocused(&box));
    QCOMPARE(box.blockCount(), breaks + 1);
    const qsizetype lastBreak = std::max(stored.lastIndexOf(QLatin1Char('\r')), stored.lastIndexOf(QLatin1Char('\n')));
    QCOMPARE(box.document()->lastBlock().text(), stored.mid(lastBreak + 1));
    QCOMPARE(StoredText(&box), stored);

    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QStringLiteral("Q"));
    QString expected = stored.left(PBCORE_TEXT_BOUND - 1) + QLatin1Char('Q');
    QCOMPARE(StoredText(&box), expected);
    QVERIFY(boxes_->shown.isEmpty());
    QTest::keyClicks(&box, QStringLiteral("R"));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.front().text,
             newBreak.size() == 2 ? CrLfRefusalFor(PBCORE_TEXT_BOUND) : RefusalFor(PBCORE_TEXT_BOUND));
    QCOMPARE(StoredText(&box), expected);

    boxes_->shown.clear();
    QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, QStringLiteral("X"));
    expected.replace(0, 1, QStringLiteral("X"));
    QCOMPARE(StoredText(&box), expected);
    QVERIFY(boxes_->shown.isEmpty());

    // The "X" selected, a line break takes its place where it fits.
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&box, Qt::Key_Return);
    if (newBreak.size() == 2) {
      QCOMPARE(boxes_->shown.size(), 1);
    } else {
      QVERIFY(boxes_->shown.isEmpty());
      expected.replace(0, 1, newBreak);
    }
    QCOMPARE(StoredText(&box), expected);
  }
};

QTEST_MAIN(TextBoundTest)
#include "test_textbound.moc"
