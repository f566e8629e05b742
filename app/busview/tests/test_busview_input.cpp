// Keys, mouse and dragging on the bus graphic, moving a station picture, the
// station popup and deleting stations: a view made by File > New with a
// master and slaves from the demo catalog, against the engine.
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>

#include "BusViewTestHelpers.h"
#include "ModuleListTestHelpers.h"
#include "busview/ModuleList.h"

namespace {

// Display name of the digital input module, as the engine reports it. The clipboard test puts it
// into its expected module lists, where "-" stands for an empty position: "-,DI 8 x DC 24 V" means
// nothing in position 0 and this module in position 1.
const QString kDI8 = QStringLiteral("DI 8 x DC 24 V");

// What the property and monitor windows were asked to open.
struct OpenedWindows : StationWindowsRecord {
  // Call this before the key or click that opens a window. The monitor callback keeps a pointer to
  // this record, so the record has to stay alive as long as the view can still call it.
  void Install() {
    RecordSlaveProperties();
    StationWindowOpeners& w = StationWindows();
    // The monitor entry logs just the station address, so opening the monitor for the slave at 4
    // gives "monitor 4". The property calls are logged by the base record, in the same list.
    w.slaveMonitor = [this](const QString&, const QString& address, StationWindowView&, int32_t) {
      calls << QStringLiteral("monitor ") + address;
    };
  }
};

}  // namespace

// Each test function, and each data row, runs between init and cleanup and so gets a fresh
// fixture. Most tests build a view, call its handlers directly or send Qt events to a widget, then
// compare the engine's address list, such as "1@3@4@5", and the view's parts with fixed values.
// Picture numbers and bus addresses differ: the master is picture 1 at address 1, the first slave
// picture 2 at address 3, the next picture 3 at address 4.
class BusViewInputTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  // One string for each popup shown, holding its entries separated by spaces, with "(off)" after a
  // disabled entry. QtTest runs the tests on one object, so init has to clear the list.
  QStringList shownPopups_;

  // The reference is good only while fx_ exists, that is from init to cleanup.
  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // A view of master system 1: the master at address 1 and slaves at 3, 4, 5
  // (pictures 2, 3, 4), the last one selected.
  BusViewForm* ViewWithSlaves(int slaves = 3) {
    // QVERIFY can't be used here, because it returns without a value. A failure comes back as null
    // instead, and the callers check it.
    BusViewForm* view = FileNewViewWithStations(*fx_, slaves);
    if (view == nullptr) return nullptr;
    RecordShownPopups(*view, shownPopups_);
    // PicIndex is the highest picture number given out, so with three slaves this selects picture
    // 4, the slave at address 5.
    view->NodeGlyph_GotFocus(static_cast<int16_t>(view->PartsForTests().PicIndex));
    // Command keys without Alt act only while the canvas has the focus, so a test that goes
    // straight to a key depends on this line.
    view->PartsForTests().InnerProfibusFrameWidget->setFocus();
    return view;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    // If this fails, QtTest skips the test function, so the tests can use fx_ without checking it
    // again.
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
    shownPopups_.clear();
  }
  // Several tests end with monitor mode on, and a failed check leaves a test early, so the flag is
  // cleared here and not in the tests. It must happen before the reset, which ends the access to
  // the main window.
  void cleanup() {
    fx_->main->MonitorModify = false;
    fx_.reset();
  }

  // The expected column lists what the key did, joined with semicolons; an empty text means that
  // nothing happened. In the "slave" records the last number is 1 when the properties can be
  // changed and 0 when they can't.
  void canvasKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("selected");  // picture index, 0 for none
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<QString>("expected");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Enter on a slave: properties")
        << int(Qt::Key_Return) << none << 3 << false << "slave 3 4 ZEP0B10.GSD 1";
    QTest::newRow("Enter in monitor mode: the monitor") << int(Qt::Key_Return) << none << 3 << true << "monitor 4";
    QTest::newRow("Ctrl+Enter in monitor mode: unchangeable properties")
        << int(Qt::Key_Return) << ctrl << 3 << true << "slave 3 4 ZEP0B10.GSD 0";
    QTest::newRow("Delete removes the slave") << int(Qt::Key_Delete) << none << 3 << false << "removed 4";
    QTest::newRow("Delete in monitor mode does nothing") << int(Qt::Key_Delete) << none << 3 << true << "";
    QTest::newRow("Delete without a selection does nothing") << int(Qt::Key_Delete) << none << 0 << false << "";
    QTest::newRow("Enter without a selection does nothing") << int(Qt::Key_Return) << none << 0 << false << "";
    QTest::newRow("Ctrl+G: the catalog") << int(Qt::Key_G) << ctrl << 3 << false << "catalog";
    QTest::newRow("Ctrl+Shift+G: nothing") << int(Qt::Key_G) << ctrlShift << 3 << false << "";
    QTest::newRow("Ctrl+L on a slave: the module list") << int(Qt::Key_L) << ctrl << 3 << false << "module list";
    QTest::newRow("Ctrl+L on the master: the station list") << int(Qt::Key_L) << ctrl << 1 << false << "station list";
  }
  void canvasKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, selected);
    QFETCH(bool, monitor);
    QFETCH(QString, expected);
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    // Drops the selection of picture 4 made by ViewWithSlaves. Rows with 0 in the selected column
    // skip the focus call below and so reach the key with no active station.
    view->PartsForTests().ActiveIndex = 0;
    view->PartsForTests().OldIndex = 0;
    if (selected != 0) view->NodeGlyph_GotFocus(static_cast<int16_t>(selected));
    view->PartsForTests().ActiveIndex = static_cast<int16_t>(selected);
    view->PartsForTests().InnerProfibusFrameWidget->setFocus();
    // A monitor row sets both the main window's flag and the view's own online flag, so that this
    // very view counts as being in monitor mode.
    fx_->main->MonitorModify = monitor;
    view->PartsForTests().IsOnlineFlag = monitor;
    // Taken after the setup, so a difference later on can come only from the key.
    const QString before = EngineAddresses(1);

    const KeyStroke stroke = Stroke(static_cast<Qt::Key>(key), modifiers);
    // Both halves of the stroke are sent because the view divides the work: arrow keys scroll on
    // the press, while commands such as Delete run on the release.
    view->InnerProfibusFrame_KeyDown(stroke);
    view->InnerProfibusFrame_KeyUp(stroke);

    QStringList outcome = opened.calls;
    // Deleting picture 3 takes address 4 out of "1@3@4@5" and leaves "1@3@5". Another change is
    // written out in full, so the row fails and shows the list it got.
    if (const QString after = EngineAddresses(1); after != before)
      outcome << (after == QStringLiteral("1@3@5") ? QStringLiteral("removed 4") : QStringLiteral("changed ") + after);
    // focusWidget gives the child that last asked for the focus in its window, even if that window
    // isn't active. The check therefore doesn't depend on the desktop activating the test windows.
    if (fx_->main->focusWidget() == fx_->main->GSDTreeView) outcome << QStringLiteral("catalog");
    if (view->focusWidget() == view->PartsForTests().SlaveModuleListView) outcome << QStringLiteral("module list");
    if (view->focusWidget() == view->PartsForTests().MasterListView) outcome << QStringLiteral("station list");
    QCOMPARE(outcome.join(QLatin1Char(';')), expected);
    // A flag left set would make the view ignore the key releases that follow.
    QVERIFY(!view->PartsForTests().KeyReentrant);
  }

  void commandKeysNeedTheCanvasOrAlt() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    const QString before = EngineAddresses(1);
    // With the focus in the module list, a plain Delete that reaches the canvas handler must leave
    // the stations alone. Alt lifts that condition, and the selected slave is removed although the
    // focus hasn't moved.
    view->PartsForTests().SlaveModuleListView->setFocus();
    QCOMPARE(view->focusWidget(), view->PartsForTests().SlaveModuleListView);
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_Delete));
    QCOMPARE(EngineAddresses(1), before);
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_Delete, Qt::AltModifier));
    QVERIFY(EngineAddresses(1) != before);
    // A key-up while a command runs does nothing.
    const QString now = EngineAddresses(1);
    view->PartsForTests().KeyReentrant = true;
    // The canvas gets the focus back, so the flag alone can be what stops this Delete.
    view->PartsForTests().InnerProfibusFrameWidget->setFocus();
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_Delete));
    QCOMPARE(EngineAddresses(1), now);
  }

  void arrowKeysScrollTheCanvas() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    view->PartsForTests().HScroll1Box.SetVisible(true);
    view->PartsForTests().VScroll1Box.SetVisible(true);
    // The ranges are set by hand because the expected positions follow from them: from 500, a step
    // of 660 to the right would reach 1160 and is held at the maximum of 1000.
    view->PartsForTests().HScroll1->setRange(0, 1000);
    view->PartsForTests().VScroll1->setRange(0, 800);
    view->PartsForTests().HScroll1->setValue(500);
    view->InnerProfibusFrame_KeyDown(Stroke(Qt::Key_Right));  // Right near the end: the end exactly
    QCOMPARE(view->PartsForTests().HScroll1->value(), 1000);
    // One step left is 660, so 1000 becomes 340. The next step finds 340, less than a whole step,
    // and goes to 0 instead of below it.
    view->InnerProfibusFrame_KeyDown(Stroke(Qt::Key_Left, Qt::ShiftModifier));  // Left, whatever the modifiers
    QCOMPARE(view->PartsForTests().HScroll1->value(), 340);
    view->InnerProfibusFrame_KeyDown(Stroke(Qt::Key_Left));  // 660 or less: to 0
    QCOMPARE(view->PartsForTests().HScroll1->value(), 0);
    view->PartsForTests().VScroll1->setValue(300);
    view->InnerProfibusFrame_KeyDown(Stroke(Qt::Key_Down));
    QCOMPARE(view->PartsForTests().VScroll1->value(), 800);
    // A single Up covers the whole way from 800 to 0. The vertical step is therefore larger than
    // the horizontal one, which would have stopped at 140.
    view->InnerProfibusFrame_KeyDown(Stroke(Qt::Key_Up));
    QCOMPARE(view->PartsForTests().VScroll1->value(), 0);
    // Without a selected station no key acts.
    view->PartsForTests().ActiveIndex = 0;
    // The bar stands at 0 and Down is pressed, so a key that still acted would show as a movement;
    // Up would prove nothing here.
    view->InnerProfibusFrame_KeyDown(Stroke(Qt::Key_Down));
    QCOMPARE(view->PartsForTests().VScroll1->value(), 0);
  }

  void ctrlDStepsThroughTheStationsInAddressOrder() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    // Picture 3 is the slave at address 4. The step goes to the next higher address, 5, which is
    // picture 4.
    view->NodeGlyph_GotFocus(3);
    fx_->main->MonitorModify = true;  // stepping works in monitor mode too
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_D, Qt::ControlModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(4));
    // From the highest address the step wraps to the lowest: the master.
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_D, Qt::ControlModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(1));
    // Backwards from the lowest it stays there.
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(1));
    // The argument is the direction. Going back from the lowest address returns the same picture,
    // so the wrap works forwards only.
    QCOMPARE(view->GetNextDeviceIndex(-1), int16_t(1));
    view->NodeGlyph_GotFocus(4);
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
    // Ctrl+Alt+D is no step.
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
  }

  void ctrlDCountsWhenCtrlGoesUpFirst() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    view->NodeGlyph_GotFocus(2);
    QWidget* canvas = view->PartsForTests().InnerProfibusFrameWidget;
    // Events are sent through Qt to the canvas instead of calling the handlers, because the
    // subject here is what the canvas remembers between a press and its release. sendEvent
    // delivers at once, so the result can be checked on the next line.
    const auto send = [canvas](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
      QKeyEvent event(type, key, modifiers, QString(), repeat);
      QApplication::sendEvent(canvas, &event);
    };
    // Ctrl down, D down, Ctrl up, D up: still Ctrl+D.
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
    // A plain D after it is no step, and a repeated release runs nothing.
    send(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
    send(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    // The last argument marks the release as auto-repeat. It must neither step nor use up the
    // remembered press, since the real release after it still has to move from 3 to 4.
    send(QEvent::KeyRelease, Qt::Key_D, Qt::ControlModifier, true);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
    send(QEvent::KeyRelease, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(4));
    // A key that went down before the canvas lost the focus counts as pressed
    // without modifiers when it comes up here.
    send(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    // Losing the focus makes the canvas forget the pressed key. Had it kept Ctrl+D, the release
    // would have wrapped from picture 4, the highest address, to the master in picture 1.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(canvas, &out);
    send(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(4));
  }

  // The command a press makes, with this platform's standard keys and with
  // those of X11, whose Delete also names Ctrl+D: the view's own keys come
  // first, and Ctrl+D never deletes a station.
  void pressDecidesTheCommand_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<BusViewKey>("command");
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each row states one press and one command; the test function checks it under both sets of
    // standard keys, so a row must hold for both.
    const auto row = [](const char* name, int key, Qt::KeyboardModifiers modifiers, BusViewKey command) {
      QTest::newRow(name) << key << modifiers << command;
    };
    row("Ctrl+D: next station", Qt::Key_D, ctrl, BusViewKey::NextStation);
    row("Ctrl+Shift+D: previous station", Qt::Key_D, ctrlShift, BusViewKey::PreviousStation);
    row("Ctrl+Alt+D: nothing", Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, BusViewKey::None);
    row("D: nothing", Qt::Key_D, none, BusViewKey::None);
    row("Delete", Qt::Key_Delete, none, BusViewKey::Delete);
    // Shift alone turns Delete into Cut. With Ctrl added the stroke is no standard Cut any more
    // and falls back to Delete, so the two rows need different commands.
    row("Ctrl+Shift+Delete: still Delete", Qt::Key_Delete, ctrlShift, BusViewKey::Delete);
    row("Shift+Delete: the standard Cut", Qt::Key_Delete, shift, BusViewKey::Cut);
    row("Ctrl+C", Qt::Key_C, ctrl, BusViewKey::Copy);
    row("Ctrl+Insert: the standard Copy", Qt::Key_Insert, ctrl, BusViewKey::Copy);
    row("Ctrl+Shift+C: nothing", Qt::Key_C, ctrlShift, BusViewKey::None);
    row("Ctrl+X", Qt::Key_X, ctrl, BusViewKey::Cut);
    row("Ctrl+V", Qt::Key_V, ctrl, BusViewKey::Paste);
    row("Shift+Insert: the standard Paste", Qt::Key_Insert, shift, BusViewKey::Paste);
    row("Return", Qt::Key_Return, none, BusViewKey::Open);
    // Qt sets KeypadModifier on keys of the number block; it must not keep Enter from opening the
    // station.
    row("keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, BusViewKey::Open);
    row("Ctrl+G: the catalog", Qt::Key_G, ctrl, BusViewKey::ToCatalog);
    row("Ctrl+Shift+G: nothing", Qt::Key_G, ctrlShift, BusViewKey::None);
    row("Ctrl+L: the lists", Qt::Key_L, ctrl, BusViewKey::ToLists);
    row("Ctrl+B: the graphic", Qt::Key_B, ctrl, BusViewKey::ToGraphic);
  }
  void pressDecidesTheCommand() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(BusViewKey, command);
    const QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // Compared as int so that a failing row prints the two command numbers.
    QCOMPARE(int(KeyStroke::Of(press).command), int(command));
    // The standard keys of X11, as Qt lists them there.
    const QMap<QKeySequence::StandardKey, QList<QKeySequence>> x11{
        {QKeySequence::Delete, {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {QKeySequence::Copy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {QKeySequence::Cut, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {QKeySequence::Paste,
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert)}}};
    // Stands in for the platform's own matching of standard keys. The keypad flag is removed first
    // because the sequences in the table don't have it and an exact comparison would fail. A
    // standard key that isn't in the table gives an empty list and so no match.
    const auto onX11 = [&x11](const QKeyEvent& event, QKeySequence::StandardKey standard) {
      const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
      return x11.value(standard).contains(pressed);
    };
    // Here Ctrl+D also matches the Delete entry. The row for the next station passes only if the
    // view looks at its own keys before the standard ones.
    QCOMPARE(int(KeyStroke::Of(press, onX11).command), int(command));
  }

  // Ctrl+C, Ctrl+X, Ctrl+V typed as a quick hand (or xdotool) types them,
  // Ctrl going up before the letter, and Delete: the canvas, a station
  // picture, the station list and the module list each run the command the
  // press made. Master at 1 (picture 1); modular slaves at 3 (picture 2, a
  // module in slot 1) and 4 (picture 3).
  void clipboardKeysActAlikeInEveryControl_data() {
    // The expected text has three parts: the engine's addresses, the modules of the station at
    // address 3, and the marks left in the view. A question mark in the middle part means that no
    // station is at address 3, whereas an empty part means a station without modules.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    // The engine's positions up to the last one that holds a module.
    const QString modules = QStringLiteral("-,%1").arg(kDI8);
    const QString none = QStringLiteral("?");
    for (const char* control : {"canvas", "picture"}) {
      const QString c = QLatin1String(control);
      QTest::newRow(qPrintable(c + QStringLiteral(": copy")))
          << c << int(Qt::Key_C) << QStringLiteral("1@3@4 | %1 | copied 2").arg(modules);
      // Cutting a station takes it out of the engine at once, and the mark "cut 2" keeps picture 2
      // known for a paste. Cutting a module, further down, leaves it in the engine and only marks
      // it.
      QTest::newRow(qPrintable(c + QStringLiteral(": cut")))
          << c << int(Qt::Key_X) << QStringLiteral("1@4 | ? | cut 2");
      // The copy arrives at address 5 and the mark on picture 2 stays, so the same station could
      // be pasted again.
      QTest::newRow(qPrintable(c + QStringLiteral(": paste")))
          << c << int(Qt::Key_V) << QStringLiteral("1@3@4@5 | %1 | copied 2").arg(modules);
      QTest::newRow(qPrintable(c + QStringLiteral(": delete")))
          << c << int(Qt::Key_Delete) << QStringLiteral("1@4 | %1 | ").arg(none);
    }
    QTest::newRow("station list: copy") << "station list" << int(Qt::Key_C)
                                        << QStringLiteral("1@3@4 | %1 | copied 2 row 3").arg(modules);
    QTest::newRow("station list: cut") << "station list" << int(Qt::Key_X) << QStringLiteral("1@4 | ? | cut 2 row 3");
    // In the station list the row number is the address, so a paste on row 20 makes station 20.
    // Afterwards the picture mark is gone and the list's own mark points to row 20.
    QTest::newRow("station list: paste") << "station list" << int(Qt::Key_V)
                                         << QStringLiteral("1@3@4@20 | %1 | row 20").arg(modules);
    QTest::newRow("station list: delete") << "station list" << int(Qt::Key_Delete) << QStringLiteral("1@4 | ? | ");
    QTest::newRow("module list: copy") << "module list" << int(Qt::Key_C)
                                       << QStringLiteral("1@3@4 | %1 | paste offered").arg(modules);
    QTest::newRow("module list: cut") << "module list" << int(Qt::Key_X)
                                      << QStringLiteral("1@3@4 | %1 | module cut paste offered").arg(modules);
    // The module is copied from position 1 to position 3, which leaves a gap at 2. After the paste
    // no module is offered any more, hence the empty last part.
    QTest::newRow("module list: paste") << "module list" << int(Qt::Key_V)
                                        << QStringLiteral("1@3@4 | -,%1,-,%1 | ").arg(kDI8);
    QTest::newRow("module list: delete") << "module list" << int(Qt::Key_Delete) << QStringLiteral("1@3@4 |  | ");
  }
  void clipboardKeysActAlikeInEveryControl() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, expected);
    BusViewForm* view = FileNewViewWithStations(*fx_, 2, kModularText);
    QVERIFY(view);
    // The length of the common prefix is passed so that it is cut off the recorded names:
    // ModuleLVPopUpMenuPaste is listed as "Paste".
    RecordShownPopups(*view, shownPopups_, QStringLiteral("ModuleLVPopUpMenu").size());
    PbCore& core = PbCore::Instance();
    // The order matters: the first two calls choose the slave at address 3 and the catalog entry,
    // and the third adds a module using that current state.
    QVERIFY(core.PBCORE_SetActiveSlave(1, 3) >= 0);
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(kModularGsd) >= 0);
    QVERIFY(core.PBCORE_AddSlaveModule(2, 1) >= 0);
    BusViewParts& parts = view->PartsForTests();
    const bool paste = key == Qt::Key_V;

    QWidget* target = nullptr;
    if (control == QLatin1String("canvas") || control == QLatin1String("picture")) {
      parts.OldIndex = 0;
      view->NodeGlyph_GotFocus(2);
      // The copy before a paste is made through the menu handler, so the row tests the paste key
      // alone.
      if (paste) view->ProfibusPicPopUpCopy_Click();
      parts.InnerProfibusFrameWidget->setFocus();
      target = control == QLatin1String("canvas") ? static_cast<QWidget*>(parts.InnerProfibusFrameWidget)
                                                  : view->NodeGlyphAt(2);
    } else if (control == QLatin1String("station list")) {
      parts.OldIndex = 0;
      view->NodeGlyph_GotFocus(1);
      QTreeWidget* list = parts.MasterListView;
      view->MasterListView_ItemClick(list->topLevelItem(3));
      if (paste) view->MasterLVPopUpMenuCopy_Click();
      // A paste needs a free row and takes its address from it, here 20. The other commands work
      // on row 3, the slave that was clicked.
      const int row = paste ? 20 : 3;
      list->setCurrentItem(list->topLevelItem(row));
      list->topLevelItem(row)->setSelected(true);
      list->setFocus();
      target = list;
    } else {
      parts.OldIndex = 0;
      view->NodeGlyph_GotFocus(2);
      parts.SlaveModuleListView->setFocus();
      // Repeats what a real click does: the press at a point inside the row, followed by the item
      // click for that row.
      const auto click = [view](int row) {
        view->SlaveModuleListView_MouseDown(1, 0, RowPoint(*view, row).x(), RowPoint(*view, row).y());
        view->SlaveModuleListView_ItemClick(row);
      };
      click(1);
      if (paste) {
        view->ModuleLVPopUpMenuCopy_Click();
        click(3);
      }
      target = parts.SlaveModuleListView;
    }
    // The picture's widget is looked up by number, so a missing one has to be caught before events
    // are sent to it.
    QVERIFY(target);

    const auto send = [target](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers) {
      QKeyEvent event(type, code, modifiers);
      QApplication::sendEvent(target, &event);
    };
    if (key == Qt::Key_Delete) {
      send(QEvent::KeyPress, key, Qt::NoModifier);
      send(QEvent::KeyRelease, key, Qt::NoModifier);
    } else {
      send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
      send(QEvent::KeyPress, key, Qt::ControlModifier);
      // Ctrl goes up first, and the letter's release comes without modifiers. A control that
      // decided on the release would see a plain letter and do nothing.
      send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
      send(QEvent::KeyRelease, key, Qt::NoModifier);
    }

    QStringList marks;
    // Index 0 means that no station is marked, which works because picture numbers start at 1.
    if (parts.CutCopySlaveIndex != 0)
      marks
          << (parts.CutNodeGlyph ? QStringLiteral("cut %1") : QStringLiteral("copied %1")).arg(parts.CutCopySlaveIndex);
    if (parts.MasterLVCutCopyItem != nullptr)
      marks << QStringLiteral("row %1").arg(parts.MasterListView->indexOfTopLevelItem(parts.MasterLVCutCopyItem));
    if (control == QLatin1String("module list")) {
      // A cut module remains in the list until it is pasted; the red text in column 2 is the sign
      // of it.
      if (view->Modules().Row(1)->foreground(2).color() == QColor(Qt::red)) marks << QStringLiteral("module cut");
      // A module marked by Copy or Cut is offered for a paste on a free slot.
      const QPointF free = RowPoint(*view, 5);
      view->SlaveModuleListView_MouseDown(2, 0, free.x(), free.y());
      view->SlaveModuleListView_MouseUp(2, 0, free.x(), free.y());
      // value(0) gives an empty text if no menu appeared, so the check just fails to find the
      // entry. The names are compared whole, so a disabled "Paste(off)" doesn't count as offered.
      if (shownPopups_.value(0).split(QLatin1Char(' ')).contains(QStringLiteral("Paste")))
        marks << QStringLiteral("paste offered");
    }
    QCOMPARE(EngineAddresses(1) + QStringLiteral(" | ") + EngineModules(3) + QStringLiteral(" | ") +
                 marks.join(QLatin1Char(' ')),
             expected);
  }

  void pictureKeysActOnThatPicture() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    view->NodeGlyph_GotFocus(1);
    // A key on picture 3 selects it first; Ctrl+Shift+Delete is still Delete.
    view->NodeGlyph_KeyUp(3, Stroke(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    // Picture 3, at address 4, is gone, and the selection moves on to the next higher address: 5,
    // picture 4.
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(4));
  }

  void mouseDownRecordsTheGrabOnlyForTheLeftButtonWithoutArranging() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    view->PartsForTests().MenuOptionArrangeIconEverOn->setChecked(false);
    // The arguments are picture, button, modifiers and position; button 1 is left and 2 is right.
    view->NodeGlyph_MouseDown(2, 1, 0, 120, 90);
    QCOMPARE(view->PartsForTests().GlyphMouseDownX, 120.0);
    QCOMPARE(view->PartsForTests().GlyphMouseDownY, 90.0F);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(2));
    // A press that can't start a drag resets the grab to 0. Otherwise the position 120, 90 from
    // the press before would remain and a later release could move the picture.
    view->NodeGlyph_MouseDown(2, 2, 0, 120, 90);
    QCOMPARE(view->PartsForTests().GlyphMouseDownX, 0.0);
    view->PartsForTests().MenuOptionArrangeIconEverOn->setChecked(true);
    view->NodeGlyph_MouseDown(2, 1, 0, 120, 90);
    QCOMPARE(view->PartsForTests().GlyphMouseDownX, 0.0);
    QCOMPARE(view->PartsForTests().GlyphMouseDownY, 0.0F);
  }

  void movingAPictureMovesItsLines() {
    BusViewForm* view = ViewWithSlaves(2);
    QVERIFY(view);
    // While automatic arranging is on, a press records no grab and nothing could be dragged.
    view->PartsForTests().MenuOptionArrangeIconEverOn->setChecked(false);
    StationPicture* master = view->Picture(1);
    StationPicture* slave = view->Picture(2);
    BusLine* bus = view->ProfibusLine(1);
    BusLine* drop = view->ProfibusLine(2);
    BusLine* other = view->ProfibusLine(3);
    const double otherBottom = other->Y2;

    // A slave dragged 600 right and 300 down: its drop line follows, the bus
    // grows 300 beyond it.
    const int slaveLeft = slave->box.Left();
    const int slaveTop = slave->box.Top();
    // The picture moves by the difference between release and press: 700 - 100 = 600 across and
    // 400 - 100 = 300 down.
    view->NodeGlyph_MouseDown(2, 1, 0, 100, 100);
    view->NodeGlyph_MouseUp(2, 1, 0, 700, 400);
    QCOMPARE(slave->box.Left(), slaveLeft + 600);
    QCOMPARE(slave->box.Top(), slaveTop + 300);
    const double centre = slave->box.Left() + slave->box.Width() / 2.0;
    QCOMPARE(drop->X1, centre);
    QCOMPARE(drop->X2, centre);
    QCOMPARE(drop->Y2, double(slave->box.Top()));
    QCOMPARE(drop->Y1, bus->Y1);
    QVERIFY(bus->X2 >= centre + 300);
    const double busEnd = bus->X2;
    // Moving it back never shortens the bus.
    view->NodeGlyph_MouseDown(2, 1, 0, 700, 400);
    view->NodeGlyph_MouseUp(2, 1, 0, 100, 100);
    QCOMPARE(bus->X2, busEnd);

    // The master moved down: the bus and the upper ends of the drop lines
    // follow, their lower ends stay.
    view->NodeGlyph_MouseDown(1, 1, 0, 50, 50);
    // The master moves 400 down. The bus runs at half the master's height, so it moves as well and
    // takes the upper ends of the drop lines with it.
    view->NodeGlyph_MouseUp(1, 1, 0, 50, 450);
    QCOMPARE(bus->Y1, master->box.Top() + master->box.Height() / 2.0);
    QCOMPARE(bus->Y2, bus->Y1);
    QCOMPARE(other->Y1, bus->Y1);
    QCOMPARE(other->Y2, otherBottom);
    QVERIFY(bus->X2 >= busEnd);

    // Past the left and top edges: 0; past the frame's right edge: 1000 inside.
    view->NodeGlyph_MouseDown(2, 1, 0, 5000, 5000);
    // The movement of 10 - 5000 = -4990 would put the picture at a negative position, so both
    // coordinates are held at 0.
    view->NodeGlyph_MouseUp(2, 1, 0, 10, 10);
    QCOMPARE(slave->box.Left(), 0);
    QCOMPARE(slave->box.Top(), 0);
    view->NodeGlyph_MouseDown(2, 1, 0, 10, 10);
    view->NodeGlyph_MouseUp(2, 1, 0, 100000, 10);
    QCOMPARE(slave->box.Left(),
             view->PartsForTests().ProfibusFrame.Left() + view->PartsForTests().ProfibusFrame.Width() - 1000);

    // A press on the edge (0) or the right button moves nothing.
    const int left = slave->box.Left();
    // A grab position of 0 means that there is none, so a press exactly on the edge starts no
    // drag.
    view->NodeGlyph_MouseDown(2, 1, 0, 0, 100);
    view->NodeGlyph_MouseUp(2, 1, 0, 500, 500);
    QCOMPARE(slave->box.Left(), left);
    view->NodeGlyph_MouseDown(2, 1, 0, 100, 100);
    // The press did record a grab this time; the release with the right button is what must not
    // move the picture.
    view->NodeGlyph_MouseUp(2, 2, 0, 500, 500);
    QCOMPARE(slave->box.Left(), left);
  }

  void dragOfAPictureCarriesItsRecord() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    QMimeData data;
    data.setText(QStringLiteral("old"));
    int effects = 3;
    // The handler changes this value: 3 goes in and 2 must come back. It also replaces the old
    // text in the data with the picture's record, whose fields are joined with "@".
    view->NodeGlyph_OLEStartDrag(2, &data, &effects);
    QCOMPARE(effects, 2);
    QCOMPARE(data.text(), view->Picture(2)->tag->Join());
    QVERIFY(data.text().startsWith(QStringLiteral("SlaveSet@ZEP0B10.GSD@")));
    // Station records are not dropped on a canvas.
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(data.text()), 0);
  }

  void stationPopupItemsFollowTheStation() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    // Master with a slave: Delete disabled.
    view->NodeGlyph_MouseDown(1, 2, 0, 10, 10);
    view->NodeGlyph_MouseUp(1, 2, 0, 10, 10);
    QCOMPARE(shownPopups_.last(), QStringLiteral("ProfibusPicPopUpDelete(off) ProfibusPicPopUpObjectProperty "
                                                 "ProfibusPicOpenGSDWithViewer ProfibusPicPopUpScanNetwork"));
    // A slave, one master system: no Cut; with its window the property entry is on.
    OpenedWindows opened;
    opened.Install();
    view->NodeGlyph_MouseDown(2, 2, 0, 10, 10);
    view->NodeGlyph_MouseUp(2, 2, 0, 10, 10);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(2));
    QCOMPARE(shownPopups_.last(),
             QStringLiteral("ProfibusPicPopUpCopy ProfibusPicPopUpDelete ProfibusPicPopUpObjectProperty "
                            "ProfibusPicOpenGSDWithViewer ProfibusPicPopUpOpenTVOnDevice"));
    // Monitor mode in this view: properties and the monitor only.
    fx_->main->MonitorModify = true;
    view->PartsForTests().IsOnlineFlag = true;
    // The release alone is enough to bring up the menu, and its entries are worked out anew at
    // that moment, so the change to monitor mode shows without another press.
    view->NodeGlyph_MouseUp(2, 2, 0, 10, 10);
    QCOMPARE(shownPopups_.last(), QStringLiteral("ProfibusPicPopUpObjectProperty ProfibusPicPopUpOnlineProperty "
                                                 "ProfibusPicOpenGSDWithViewer ProfibusPicPopUpOpenTVOnDevice"));
    // A left release selects but shows no menu.
    const qsizetype shown = shownPopups_.size();
    view->NodeGlyph_MouseUp(1, 1, 0, 10, 10);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(1));
    QCOMPARE(shownPopups_.size(), shown);
    // The right click on the empty canvas shows nothing while no station is
    // marked anywhere.
    fx_->main->MonitorModify = false;
    view->InnerProfibusFrame_MouseUp(2, 0, 700, 800);
    QCOMPARE(shownPopups_.size(), shown);
    // The click position is stored for a later paste even though no menu came up.
    QCOMPARE(view->PartsForTests().PastePosX, 700.0);
    QCOMPARE(view->PartsForTests().PastePosY, 800.0F);
  }

  void showDeviceInCatalogSelectsItsNode() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    // Setting the active index is enough, because the menu command takes its station from there.
    view->PartsForTests().ActiveIndex = 2;
    view->ProfibusPicPopUpOpenTVOnDevice_Click();
    QTreeWidgetItem* current = fx_->main->GSDTreeView->currentItem();
    QVERIFY(current);
    QCOMPARE(current->data(0, kRoleTag).toString(), QStringLiteral("Device@ZEP0B10.GSD"));
    view->PartsForTests().ActiveIndex = 1;
    view->ProfibusPicPopUpOpenTVOnDevice_Click();
    QVERIFY(fx_->main->GSDTreeView->currentItem()
                ->data(0, kRoleTag)
                .toString()
                .startsWith(QStringLiteral("Master@ZEPF0A1C.GSD"), Qt::CaseInsensitive));
  }

  void deletingSelectsTheNeighbour() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    // Clears the project status, so the value 9 checked below must come from the deletion.
    fx_->SetStatus(0);
    // The middle of three: the next higher address is selected.
    view->NodeGlyph_GotFocus(3);
    // Marks picture 2 as copied by hand; deleting picture 3 must not touch it.
    view->PartsForTests().CutCopySlaveIndex = 2;
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(4));
    QCOMPARE(view->PartsForTests().SelectedIndex, int16_t(4));
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    // One digit for each picture number, 1 if in use and 0 if free: picture 3 is free, the others
    // are kept. PicIndex stays at 4, so the remaining pictures keep their numbers.
    QCOMPARE(view->PartsForTests().PicStrArray, QStringLiteral("1101"));
    QCOMPARE(view->PartsForTests().PicIndex, 4);
    QVERIFY(view->Picture(3) == nullptr);
    QVERIFY(view->ProfibusLine(3) == nullptr);
    // The list has a fixed row for each address, so deleting station 4 empties row 4 and doesn't
    // move the rows below it.
    QVERIFY(view->PartsForTests().MasterListView->topLevelItem(4)->text(2).isEmpty());
    QCOMPARE(view->PartsForTests().CutCopySlaveIndex, int16_t(2));  // another slave's mark stays
    QCOMPARE(fx_->fx->Status(), uint32_t(9));
    // The highest: the next lower one.
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(2));
    // The only one: the master, with the station list shown.
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(1));
    // Picture 2 itself carried the mark, so the mark goes with it. Otherwise a paste would refer
    // to a picture that no longer exists.
    QCOMPARE(view->PartsForTests().CutCopySlaveIndex, int16_t(0));
    QVERIFY(!view->PartsForTests().MasterListView->isHidden());
    QVERIFY(!view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
    QVERIFY(!fx_->main->ToolbarButton(8)->isEnabled());
  }

  void deletingTheMaster() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    fx_->SetStatus(0);
    view->NodeGlyph_GotFocus(1);
    // A master that still has slaves isn't deleted: a message appears and the engine keeps both
    // stations.
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMasterNotDeleted"));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    QCOMPARE(fx_->fx->Status(), uint32_t(9));  // marked all the same

    view->NodeGlyph_GotFocus(2);
    view->ProfibusPicPopUpDelete_Click();
    view->NodeGlyph_GotFocus(1);
    view->ProfibusPicPopUpDelete_Click();
    // Still the one message from the first attempt: once the slave is gone, the master is deleted
    // without a further box.
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(0));
    QCOMPARE(view->PartsForTests().MasterIndex, int16_t(0));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(0));
    QVERIFY(ProjectGlobals().EmptyBusViewOpen);
    QVERIFY(!view->PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    // The view is empty again, so it accepts a master dropped from the catalog.
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(kMasterText), 1);
  }

  void deleteInMonitorModeChangesNothing() {
    BusViewForm* view = ViewWithSlaves(2);
    QVERIFY(view);
    fx_->main->MonitorModify = true;
    view->NodeGlyph_GotFocus(2);
    // Both ways to delete are tried, the key and the menu command, because each has to respect
    // monitor mode. Here the main window's flag alone is enough to block them.
    view->NodeGlyph_KeyUp(2, Stroke(Qt::Key_Delete));
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QCOMPARE(view->PartsForTests().PicStrArray, QStringLiteral("111"));
  }
};

// QTEST_MAIN supplies main and the application object that the widgets need. The moc file has to
// be included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(BusViewInputTest)
#include "test_busview_input.moc"
