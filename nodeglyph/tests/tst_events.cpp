// How the user's mouse, keyboard, focus and drag actions on a station picture reach the host.
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include "GlyphTestSupport.h"

namespace {

// Records the drags that the widget would run instead of running them.
class RecordingGlyph : public NodeGlyph {
 public:
  using NodeGlyph::NodeGlyph;

  // Plain copies of what a drag offered. They must not refer back to the QDrag, because runDrag
  // deletes it before a test looks at the list.
  struct Run {
    QString source;
    Qt::DropActions allowed;
    QString text;
  };
  QList<Run> runs;

 protected:
  // Stands in for the blocking drag loop, which would wait for a real pointer. The source name and
  // text are read before the delete, since the QDrag owns its mime data and takes it along. As the
  // drag is not executed, Qt does not dispose of it, so it is deleted here. IgnoreAction tells the
  // caller that nothing was dropped.
  Qt::DropAction runDrag(QDrag* drag, Qt::DropActions allowed) override {
    runs.append({drag->source()->objectName(), allowed, drag->mimeData()->text()});
    delete drag;
    return Qt::IgnoreAction;
  }
};

// A host canvas that counts the key events reaching it.
class Canvas : public QWidget {
 public:
  // Presses and releases add to the same count, so one key click that got through would make it 2.
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
  void keyReleaseEvent(QKeyEvent*) override { ++keys; }
};

}  // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row.
// The tests build their own host and picture, so no state passes from one row or test to the next.
// Where a picture has a host, the host is its parent and deletes it.
class EventsTest : public QObject {
  Q_OBJECT

 private slots:
  void clickOnEachElement_data();
  void clickOnEachElement();
  void doubleClickOrder_data();
  void doubleClickOrder();
  void releaseOutsideRaisesNoClick();
  void windowSystemInputReachesTheElementUnderThePointer();
  void movesOverEachElement_data();
  void movesOverEachElement();
  void hostToolTipReachesChildrenOverSurface();
  void toolTipsShowAsPlainText();
  void keyUpCodesAndMasks_data();
  void keyUpCodesAndMasks();
  void keysStayWithThePicture();
  void keysAlsoLeaveAsQtEvents();
  void gotFocusWhenFocusEntersFromOutside();
  void focusMarkShowsWhereTheKeysGo();
  void automaticDragOffersWhatTheHostGives();
  void oleDragRunsThreeDragsInOrder();
  void restoredDragModeIsTheInnerFrameOnly();
  void handlerMayCallBackIntoTheControl();
};

// Expected lines read: event, button, modifier mask, x, y. Positions are in twips relative to the
// element, 15 to a pixel, so (5, 3) becomes 75 45. Buttons count as left 1, right 2, middle 4.
void EventsTest::clickOnEachElement_data() {
  QTest::addColumn<QByteArray>("element");
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QStringList>("expected");
  const Qt::KeyboardModifiers none;
  QTest::newRow("title") << QByteArray("lblTitle") << Qt::LeftButton << none << QPoint(5, 3)
                         << QStringList{"MouseDown 1 0 75 45", "MouseUp 1 0 75 45", "Click"};
  QTest::newRow("inner frame") << QByteArray("PicProfibus") << Qt::LeftButton << none << QPoint(40, 20)
                               << QStringList{"MouseDown 1 0 600 300", "MouseUp 1 0 600 300", "Click"};
  // The picture's own top-left corner, not its position inside the control.
  QTest::newRow("picture corner") << QByteArray("ImgIcon") << Qt::LeftButton << none << QPoint(0, 0)
                                  << QStringList{"MouseDown 1 0 0 0", "MouseUp 1 0 0 0", "Click"};
  QTest::newRow("surface") << QByteArray("surface") << Qt::LeftButton << none << QPoint(1, 2)
                           << QStringList{"MouseDown 1 0 15 30", "MouseUp 1 0 15 30", "Click"};
  // The mask adds shift 1 and ctrl 2 to give 3. The right button raises a Click just as the left
  // one does.
  QTest::newRow("right with shift and ctrl")
      << QByteArray("ImgIcon") << Qt::RightButton << (Qt::ShiftModifier | Qt::ControlModifier) << QPoint(10, 4)
      << QStringList{"MouseDown 2 3 150 60", "MouseUp 2 3 150 60", "Click"};
  // The middle button is reported going down and up but ends without a Click. Alt alone gives mask
  // 4.
  QTest::newRow("middle with alt") << QByteArray("lblTitle") << Qt::MiddleButton
                                   << Qt::KeyboardModifiers(Qt::AltModifier) << QPoint(1, 1)
                                   << QStringList{"MouseDown 4 4 15 15", "MouseUp 4 4 15 15"};
  // The empty list is a real expectation: the band of the outer frame swallows the click, and it
  // must not turn up as a click on the surface behind it.
  QTest::newRow("frame band") << QByteArray("Picture1") << Qt::LeftButton << none << QPoint(1, 30) << QStringList{};
}

void EventsTest::clickOnEachElement() {
  QFETCH(QByteArray, element);
  QFETCH(Qt::MouseButton, button);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QPoint, at);
  QFETCH(QStringList, expected);
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  EventLog log(*glyph);
  clickAt(glyphTarget(*glyph, element), button, modifiers, at);
  QCOMPARE(log.lines, expected);
}

void EventsTest::doubleClickOrder_data() {
  QTest::addColumn<QByteArray>("element");
  QTest::addColumn<QStringList>("expected");
  // The second press arrives as DblClick and not as another MouseDown, and its release gives a
  // MouseUp without a second Click.
  const QStringList order{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp"};
  QTest::newRow("title") << QByteArray("lblTitle") << order;
  QTest::newRow("inner frame") << QByteArray("PicProfibus") << order;
  QTest::newRow("picture") << QByteArray("ImgIcon") << order;
  QTest::newRow("surface") << QByteArray("surface") << order;
  QTest::newRow("frame band") << QByteArray("Picture1") << QStringList{};
}

void EventsTest::doubleClickOrder() {
  QFETCH(QByteArray, element);
  QFETCH(QStringList, expected);
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  EventLog log(*glyph);
  QWidget* target = glyphTarget(*glyph, element);
  const QPoint at(1, 1);
  // For a widget, mouseDClick delivers just the double click event, so the press and releases
  // around it are sent by hand in the order a user would cause them.
  QTest::mousePress(target, Qt::LeftButton, {}, at);
  QTest::mouseRelease(target, Qt::LeftButton, {}, at);
  QTest::mouseDClick(target, Qt::LeftButton, {}, at);
  QTest::mouseRelease(target, Qt::LeftButton, {}, at);
  QCOMPARE(log.names(), expected);

  // The next single click is a click again.
  log.lines.clear();
  // Catches a state left over from the double click that would suppress the following Click. The
  // frame band has an empty expected list, so for it the comparison demands that no Click appears.
  QTest::mouseClick(target, Qt::LeftButton, {}, at);
  QCOMPARE(log.names().contains(QStringLiteral("Click")), !expected.isEmpty());
}

void EventsTest::releaseOutsideRaisesNoClick() {
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  EventLog log(*glyph);
  QWidget* icon = glyphPart(*glyph, "ImgIcon");
  QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(2, 2));
  // The release goes to the picture that took the press, though the point lies outside it.
  // Coordinates are neither clipped nor made positive: 100 * 15 = 1500 and -3 * 15 = -45. MouseUp
  // is still due, while Click depends on where the button is let go.
  QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(100, -3));
  QCOMPARE(log.lines, (QStringList{"MouseDown 1 0 30 30", "MouseUp 1 0 1500 -45"}));
}

void EventsTest::windowSystemInputReachesTheElementUnderThePointer() {
  // Through the window, as the user's clicks arrive: the element under the pointer reports, in its own twips.
  QWidget host;
  host.resize(200, 150);
  auto* glyph = new NodeGlyph(&host);
  glyph->move(20, 20);
  host.show();
  // The native window exists once the host is shown, and input sent through it needs an exposed
  // window. Without this wait, the result would depend on timing.
  QVERIFY(QTest::qWaitForWindowExposed(&host));
  EventLog log(*glyph);
  QWindow* window = host.windowHandle();
  // Fixes the layout on which the later points rest: with the control at (20, 20), the picture's
  // corner is at (10, 33) inside it. If the layout changes, this fails first and explains the
  // wrong positions below.
  const QPoint iconCorner = glyphPart(*glyph, "ImgIcon")->mapTo(&host, QPoint(0, 0));
  QCOMPARE(iconCorner, QPoint(30, 53));
  // The window system moves the pointer there first.
  QTest::mouseClick(window, Qt::LeftButton, {}, iconCorner);
  QCOMPARE(log.lines, (QStringList{"MouseMove 0 0 0 0", "MouseDown 1 0 0 0", "MouseUp 1 0 0 0", "Click"}));

  log.lines.clear();
  // Unlike the widget form, mouseDClick on a window sends the whole press and release sequence
  // itself. Moving onto the title first accounts for the leading MakeToolTip, and (1, 4) gives 15
  // 60.
  QTest::mouseDClick(window, Qt::LeftButton, {}, iconCorner + QPoint(0, -20));  // title, at (1, 4) inside it
  QCOMPARE(log.lines, (QStringList{"MakeToolTip", "MouseDown 1 0 15 60", "MouseUp 1 0 15 60", "Click", "DblClick",
                                   "MouseUp 1 0 15 60"}));

  log.lines.clear();
  // Host point (21, 21) is (1, 1) on the control, hence 15 15. The second click lands on the band,
  // where the pointer's arrival raises RemoveToolTip but the press and release raise nothing.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(21, 21));  // the uncovered margin
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(24, 40));  // the frame band
  QCOMPARE(log.lines,
           (QStringList{"MouseMove 0 0 15 15", "MouseDown 1 0 15 15", "MouseUp 1 0 15 15", "Click", "RemoveToolTip"}));
}

// A move has a different meaning per element: the title asks for a tool tip, both frames ask for
// its removal, and the picture and surface report the position. No button is held, so MouseMove
// starts with 0 0; (4, 5) then gives 60 75.
void EventsTest::movesOverEachElement_data() {
  QTest::addColumn<QByteArray>("element");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("title") << QByteArray("lblTitle") << QPoint(3, 3) << QStringList{"MakeToolTip"};
  QTest::newRow("inner frame") << QByteArray("PicProfibus") << QPoint(40, 20) << QStringList{"RemoveToolTip"};
  QTest::newRow("frame band") << QByteArray("Picture1") << QPoint(1, 30) << QStringList{"RemoveToolTip"};
  QTest::newRow("picture") << QByteArray("ImgIcon") << QPoint(4, 5) << QStringList{"MouseMove 0 0 60 75"};
  QTest::newRow("surface") << QByteArray("surface") << QPoint(1, 2) << QStringList{"MouseMove 0 0 15 30"};
}

void EventsTest::movesOverEachElement() {
  QFETCH(QByteArray, element);
  QFETCH(QPoint, at);
  QFETCH(QStringList, expected);
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  EventLog log(*glyph);
  hover(glyphTarget(*glyph, element), at);
  QCOMPARE(log.lines, expected);
}

void EventsTest::hostToolTipReachesChildrenOverSurface() {
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  // The spy is attached before setToolTip so that a notification sent too early, by the setter or
  // by moves over the children, would be counted as well.
  QSignalSpy changed(glyph, &NodeGlyph::propertyChanged);
  glyph->setToolTip(QStringLiteral("Slave_7"));

  // Moves over the four parts must not fetch the host's text. That happens when the pointer
  // crosses the surface, as the move at (1, 40) below does.
  for (const char* child : {"ImgIcon", "lblTitle", "PicProfibus", "Picture1"})
    hover(glyphPart(*glyph, child), QPoint(1, 1));
  for (const char* child : {"lblTitle", "PicProfibus", "ImgIcon", "Picture1"})
    QCOMPARE(glyphPart(*glyph, child)->toolTip(), QString());
  QCOMPARE(changed.count(), 0);

  hover(glyph, QPoint(1, 40));
  for (const char* child : {"lblTitle", "PicProfibus", "ImgIcon", "Picture1"})
    QCOMPARE(glyphPart(*glyph, child)->toolTip(), QStringLiteral("Slave_7"));
  QCOMPARE(glyph->ToolTipText(), QStringLiteral("Slave_7"));
  // One crossing updates four parts but announces a single change, named ToolTipText and not after
  // Qt's own toolTip property.
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("ToolTipText"));
}

void EventsTest::toolTipsShowAsPlainText() {
  QWidget host;
  host.resize(200, 150);
  auto* glyph = new NodeGlyph(&host);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));
  glyph->setToolTip(QStringLiteral("<b>Slave</b> & Co"));
  QWidget* icon = glyphPart(*glyph, "ImgIcon");

  // Sends the tool tip request straight to the widget, which avoids the hover delay and the need
  // for a real pointer. The event carries the same point twice, in widget and in screen
  // coordinates.
  auto askTip = [](QWidget* widget) {
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &help);
  };
  // Before the pointer crossed the surface the picture has no tool tip, and does not borrow the host's.
  askTip(icon);
  QVERIFY(!QToolTip::isVisible());

  hover(glyph, QPoint(1, 40));
  askTip(icon);
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kPatience);
  // Reading the tip back through a text document shows what the user would see. Had the markup
  // been passed on raw, this would yield "Slave & Co" without the tags and the comparison would
  // fail.
  QTextDocument shown;
  shown.setHtml(QToolTip::text());
  QCOMPARE(shown.toPlainText(), QStringLiteral("<b>Slave</b> & Co"));
  QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;")));
  QToolTip::hideText();

  // A title without markup is shown as the plain text it is, which keeps to one line.
  glyph->setToolTip(QStringLiteral("(12) Remote IO hall"));
  hover(glyph, QPoint(1, 40));
  askTip(icon);
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kPatience);
  QCOMPARE(QToolTip::text(), QStringLiteral("(12) Remote IO hall"));
  QToolTip::hideText();

  // What the host says below the title may run longer than the screen is wide: each line shows whole, a long one
  // wrapped at the tool tip's width rather than running past the screen's edge.
  const QString reasons = QStringLiteral("(12) Remote IO hall\nTo be mended:\n") +
                          QStringLiteral("master: the values differ in master system 1 \"Line A\"; ").repeated(6);
  glyph->setToolTip(reasons);
  hover(glyph, QPoint(1, 40));
  askTip(icon);
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kPatience);
  QVERIFY2(QToolTip::text().contains(QStringLiteral("pre-wrap")), qPrintable(QToolTip::text()));
  shown.setHtml(QToolTip::text());
  QCOMPARE(shown.toPlainText(), reasons);
  QToolTip::hideText();
}

// Expected lines hold the key code and the modifier mask. The codes are Windows virtual key codes
// and not Qt's values, so Delete must come out as 46 although Qt::Key_Delete is 0x1000007. Letters
// such as C, 67, are equal in both.
void EventsTest::keyUpCodesAndMasks_data() {
  QTest::addColumn<QByteArray>("element");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("expected");
  const Qt::KeyboardModifiers none;
  QTest::newRow("delete on inner frame") << QByteArray("PicProfibus") << int(Qt::Key_Delete) << none
                                         << QStringLiteral("KeyUp 46 0");
  QTest::newRow("ctrl+c on surface") << QByteArray("surface") << int(Qt::Key_C)
                                     << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringLiteral("KeyUp 67 2");
  QTest::newRow("ctrl+shift+d") << QByteArray("surface") << int(Qt::Key_D) << (Qt::ControlModifier | Qt::ShiftModifier)
                                << QStringLiteral("KeyUp 68 3");
  QTest::newRow("alt+delete") << QByteArray("PicProfibus") << int(Qt::Key_Delete)
                              << Qt::KeyboardModifiers(Qt::AltModifier) << QStringLiteral("KeyUp 46 4");
  QTest::newRow("return") << QByteArray("surface") << int(Qt::Key_Return) << none << QStringLiteral("KeyUp 13 0");
  // Qt has separate keys for Return and the keypad's Enter, but both must give 13. The keypad
  // modifier has no bit in the mask, which stays 0.
  QTest::newRow("keypad enter") << QByteArray("surface") << int(Qt::Key_Enter)
                                << Qt::KeyboardModifiers(Qt::KeypadModifier) << QStringLiteral("KeyUp 13 0");
  // Here the keypad modifier does matter: it picks the code, 96 + 5 = 101, where the 5 in the
  // digit row would be 53.
  QTest::newRow("keypad 5") << QByteArray("surface") << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                            << QStringLiteral("KeyUp 101 0");
  QTest::newRow("left") << QByteArray("surface") << int(Qt::Key_Left) << none << QStringLiteral("KeyUp 37 0");
  QTest::newRow("down") << QByteArray("PicProfibus") << int(Qt::Key_Down) << none << QStringLiteral("KeyUp 40 0");
  QTest::newRow("F1") << QByteArray("surface") << int(Qt::Key_F1) << none << QStringLiteral("KeyUp 112 0");
}

void EventsTest::keyUpCodesAndMasks() {
  QFETCH(QByteArray, element);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, expected);
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  EventLog log(*glyph);
  QWidget* target = glyphTarget(*glyph, element);
  // The press is sent too, though one line is expected: comparing the whole log proves that a
  // press adds no line of its own.
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
  QCOMPARE(log.lines, QStringList{expected});
}

void EventsTest::keysStayWithThePicture() {
  Canvas canvas;
  auto* glyph = new NodeGlyph(&canvas);
  EventLog log(*glyph);
  // Qt hands an ignored key event on to the parent widget, so a count of 0 on the canvas means the
  // presses and releases were accepted within the picture. Otherwise a host could act on the same
  // Delete a second time.
  QTest::keyClick(glyph, Qt::Key_Delete);
  QTest::keyClick(glyphPart(*glyph, "PicProfibus"), Qt::Key_Up);
  QCOMPARE(canvas.keys, 0);

  // The repeated releases of a held key are not releases of the key.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(glyph, &repeat);
  QCOMPARE(log.lines, (QStringList{"KeyUp 46 0", "KeyUp 38 0"}));
}

void EventsTest::keysAlsoLeaveAsQtEvents() {
  QWidget host;
  auto* glyph = new NodeGlyph(&host);
  QStringList seen;
  // Builds one handler per signal. It turns the event into text at once, as key and modifiers in
  // hexadecimal followed by the repeat flag: 56 is V, 4000000 Ctrl, 2000000 Shift and 1000007
  // Delete.
  const auto record = [&seen](const char* what) {
    return [&seen, what](const QKeyEvent& event) {
      seen << QStringLiteral("%1 %2 %3 %4")
                  .arg(QLatin1String(what))
                  .arg(event.key(), 0, 16)
                  .arg(int(event.modifiers()), 0, 16)
                  .arg(event.isAutoRepeat());
    };
  };
  QObject::connect(glyph, &NodeGlyph::KeyPressed, glyph, record("press"));
  QObject::connect(glyph, &NodeGlyph::KeyReleased, glyph, record("release"));
  // Sends a single press or release. A key click would not do, since these cases need the repeat
  // flag and different modifiers on the way down and up.
  const auto send = [](QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                       bool repeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &event);
  };
  // Ctrl+V typed quickly: V goes up after Ctrl. The host gets each event as it came, the held key's repeated press
  // too, but not its repeated release.
  QWidget* inner = glyphPart(*glyph, "PicProfibus");
  // Four events go in and three come out, because the repeated release is dropped. The real
  // release carries no Ctrl any more, so a host that wants Ctrl+V has to take it from the press.
  send(inner, QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  send(inner, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, true);
  send(inner, QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, true);
  send(inner, QEvent::KeyRelease, Qt::Key_V, Qt::NoModifier);
  // Tab moves on; a key on the control surface is the picture's too.
  send(glyph, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  send(glyph, QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
  QCOMPARE(seen,
           (QStringList{"press 56 4000000 0", "press 56 4000000 1", "release 56 0 0", "press 1000007 2000000 0"}));
}

// A shown, active window with a picture and a text box beside it, between which the focus moves.
struct BesideAnEdit {
  // Members are built in the order declared, so the host has to come first: the other two take it
  // as their parent, and it deletes them.
  QWidget host;
  NodeGlyph* glyph = new NodeGlyph(&host);
  QLineEdit* edit = new QLineEdit(&host);
  // Must succeed before a test moves the focus, as QApplication::focusWidget follows the active
  // window. It returns the result so that the caller can stop with QVERIFY.
  bool Active() {
    host.resize(300, 200);
    edit->move(150, 10);
    host.show();
    host.activateWindow();
    return QTest::qWaitForWindowActive(&host);
  }
};

void EventsTest::gotFocusWhenFocusEntersFromOutside() {
  BesideAnEdit shown;
  QVERIFY(shown.Active());
  NodeGlyph* glyph = shown.glyph;
  QLineEdit* edit = shown.edit;
  // The focus starts outside, and the log is attached afterwards, so the first GotFocus recorded
  // is the one from the click.
  edit->setFocus();
  EventLog log(*glyph);

  QTest::mouseClick(glyphPart(*glyph, "ImgIcon"), Qt::LeftButton, {}, QPoint(3, 3));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), glyphPart(*glyph, "PicProfibus"), kPatience);
  glyph->setFocus();  // moving inside the picture is no new entry
  QCOMPARE(QApplication::focusWidget(), glyph);
  edit->setFocus();
  glyph->setFocus(Qt::OtherFocusReason);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Tab);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), glyph, kPatience);
  // This step leaves the picture for the text box. The Backtab after it enters again from there
  // and makes the fourth entry.
  QTest::keyClick(glyph, Qt::Key_Backtab);
  QTest::keyClick(edit, Qt::Key_Backtab);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), glyph, kPatience);
  // Each entry tells the host why the focus came: a host selects on the user's own moves only.
  QStringList entries = log.lines.filter(QStringLiteral("GotFocus"));
  // Four entries: click, setFocus from code, Tab and Backtab. The move from the inner frame to the
  // control added none.
  QCOMPARE(entries, (QStringList{QStringLiteral("GotFocus %1").arg(int(Qt::MouseFocusReason)),
                                 QStringLiteral("GotFocus %1").arg(int(Qt::OtherFocusReason)),
                                 QStringLiteral("GotFocus %1").arg(int(Qt::TabFocusReason)),
                                 QStringLiteral("GotFocus %1").arg(int(Qt::BacktabFocusReason))}));
  QCOMPARE(log.names().first(), QStringLiteral("GotFocus"));  // before the press is reported
}

void EventsTest::focusMarkShowsWhereTheKeysGo() {
  BesideAnEdit shown;
  QVERIFY(shown.Active());
  NodeGlyph* glyph = shown.glyph;
  QLineEdit* edit = shown.edit;
  const QWidget* mark = glyph->findChild<QWidget*>(QStringLiteral("FocusMark"));
  QVERIFY(mark != nullptr);
  // The mark lies over the inner frame, title and picture included, and takes no click from them.
  QVERIFY(mark->geometry().contains(glyphPart(*glyph, "lblTitle")->geometry()));
  QVERIFY(mark->testAttribute(Qt::WA_TransparentForMouseEvents));

  edit->setFocus();
  QVERIFY(!glyph->FocusMarkShown());
  QTest::keyClick(edit, Qt::Key_Tab);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), glyph, kPatience);
  QVERIFY(glyph->FocusMarkShown());
  // A click on the picture moves the focus to the inner frame: still inside, still marked.
  QTest::mouseClick(glyphPart(*glyph, "lblTitle"), Qt::LeftButton, {}, QPoint(3, 3));
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), glyphPart(*glyph, "PicProfibus"), kPatience);
  QVERIFY(glyph->FocusMarkShown());
  edit->setFocus();
  QVERIFY(!glyph->FocusMarkShown());

  // The host marks the picture its keys act on while the focus is elsewhere.
  glyph->setFocusMark(true);
  QVERIFY(glyph->FocusMarkShown());
  glyph->setFocus();
  edit->setFocus();
  QVERIFY(glyph->FocusMarkShown());
  glyph->setFocusMark(false);
  QVERIFY(!glyph->FocusMarkShown());
}

void EventsTest::automaticDragOffersWhatTheHostGives() {
  QWidget host;
  auto* glyph = new RecordingGlyph(&host);
  glyph->setOLEDragMode(1);
  // Captured by reference, so the later assignments change what the same handler answers.
  int allow = 1;
  connect(glyph, &NodeGlyph::OLEStartDrag, glyph, [&allow](QMimeData* data, int* allowed) {
    data->setText(QStringLiteral("SlaveSet@x.gsd"));
    *allowed = allow;
  });
  QWidget* title = glyphPart(*glyph, "lblTitle");
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(title, QPoint(3, 2));  // below the drag distance
  QVERIFY(glyph->runs.isEmpty());
  // 38 pixels from the press, well past the drag distance. The allowed effect 1 must arrive as a
  // copy action alone.
  QTest::mouseMove(title, QPoint(40, 4));
  QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(40, 4));
  QCOMPARE(glyph->runs.size(), 1);
  QCOMPARE(glyph->runs[0].source, QStringLiteral("lblTitle"));
  QCOMPARE(glyph->runs[0].allowed, Qt::DropActions(Qt::CopyAction));
  QCOMPARE(glyph->runs[0].text, QStringLiteral("SlaveSet@x.gsd"));

  // No allowed effect: no drag.
  allow = 0;
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(title, QPoint(40, 4));
  QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(40, 4));
  QCOMPARE(glyph->runs.size(), 1);

  // Manual mode: moving with the button held starts nothing.
  allow = 3;
  glyph->setOLEDragMode(0);
  EventLog log(*glyph);
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(title, QPoint(40, 4));
  QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(40, 4));
  QCOMPARE(glyph->runs.size(), 1);
  QVERIFY(!log.names().contains(QStringLiteral("OLEStartDrag")));
}

// A call to OLEDrag needs no mouse button and no automatic mode. It asks the host anew for each of
// the three parts. The handler leaves the effect at its initial 3, copy plus move, and the drags
// run even though no data was set.
void EventsTest::oleDragRunsThreeDragsInOrder() {
  RecordingGlyph glyph;
  int starts = 0;
  connect(&glyph, &NodeGlyph::OLEStartDrag, &glyph, [&starts](QMimeData*, int* allowed) {
    ++starts;
    QCOMPARE(*allowed, 3);
  });
  glyph.OLEDrag();
  QCOMPARE(starts, 3);
  QCOMPARE(glyph.runs.size(), 3);
  QCOMPARE(glyph.runs[0].source, QStringLiteral("PicProfibus"));
  QCOMPARE(glyph.runs[1].source, QStringLiteral("lblTitle"));
  QCOMPARE(glyph.runs[2].source, QStringLiteral("ImgIcon"));
  QCOMPARE(glyph.runs[0].allowed, Qt::CopyAction | Qt::MoveAction);
}

void EventsTest::restoredDragModeIsTheInnerFrameOnly() {
  NodeGlyphPropertyBag bag;
  bag.WriteProperty(QStringLiteral("OLEDragMode"), QVariant::fromValue<qint16>(1), QVariant::fromValue<qint16>(0));
  QWidget host;
  auto* glyph = new RecordingGlyph(bag, &host);
  QCOMPARE(glyph->OLEDragMode(), qint16(1));
  // The same gesture on three parts yields one drag. The property reads 1 either way, but a mode
  // set through setOLEDragMode also lets the title drag, while a restored one does not.
  for (const char* name : {"lblTitle", "ImgIcon", "PicProfibus"}) {
    QWidget* part = glyphPart(*glyph, name);
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(part, QPoint(40, 4));
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(40, 4));
  }
  QCOMPARE(glyph->runs.size(), 1);
  QCOMPARE(glyph->runs[0].source, QStringLiteral("PicProfibus"));
}

void EventsTest::handlerMayCallBackIntoTheControl() {
  // The bus view marks the selected picture from its handlers, and may let the picture go from one.
  QWidget host;
  // The QPointer turns null when the picture is destroyed, which is how the last check sees it go.
  // The host would still delete it if the test stopped early.
  QPointer<NodeGlyph> glyph = new NodeGlyph(&host);
  connect(glyph, &NodeGlyph::Click, glyph, [&glyph] { glyph->setBackColor(0x80000001); });
  // Button 2 is the right one, so the first click leaves the picture alive. On the second, MouseUp
  // comes before Click, whose handler uses the picture again; deleteLater keeps it valid until the
  // event loop runs.
  connect(glyph, &NodeGlyph::MouseUp, glyph, [&glyph](int button, int, float, float) {
    if (button == 2) glyph->deleteLater();
  });
  QTest::mouseClick(glyphPart(*glyph, "ImgIcon"), Qt::LeftButton);
  QCOMPARE(glyph->BackColor(), 0x80000001u);
  QTest::mouseClick(glyphPart(*glyph, "ImgIcon"), Qt::RightButton);
  QTRY_VERIFY_WITH_TIMEOUT(glyph.isNull(), kPatience);
}

QTEST_MAIN(EventsTest)
#include "tst_events.moc"
