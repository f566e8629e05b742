// The one filter that keeps characters beyond Latin-1 out of every text box:
// typed, pasted by key (Ctrl+V, Shift+Insert), by the context menu or the
// middle button, dropped or composed by an input method, they are refused
// with the message that names the characters a text may hold; Latin-1
// characters pass as before.
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

#include "TestFolder.h"
#include "TextRoutes.h"
#include "services/Latin1TextGuard.h"
#include "services/MessageBoxes.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

using namespace text_routes;

namespace {

const QString kRefused = QStringLiteral("Latin-1 only.");

enum class Box { Line, Validating, Plain };

std::unique_ptr<QWidget> MakeBox(Box kind) {
  switch (kind) {
    case Box::Line:
      return std::make_unique<QLineEdit>(QStringLiteral("Motor"));
    case Box::Validating: {
      auto box = std::make_unique<ValidatingLineEdit>();
      box->setText(QStringLiteral("Motor"));
      return box;
    }
    case Box::Plain:
      return std::make_unique<QPlainTextEdit>(QStringLiteral("Motor"));
  }
  return nullptr;
}

// The middle button's presses and releases that reach a widget.
class MouseButtonsSeen : public QObject {
 public:
  explicit MouseButtonsSeen(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton) return false;
    events << QString::fromLatin1(event->type() == QEvent::MouseButtonPress ? "press" : "release");
    return false;
  }
  QStringList events;
};

}  // namespace

class Latin1GuardTest : public QObject {
  Q_OBJECT

  TestFolder folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

 private slots:
  void initTestCase() {
    folder_.WriteLanguage(QStringLiteral("English"),
                          "<Error><ErrorOnlyLatin1>Latin-1 only.</ErrorOnlyLatin1>"
                          "<ErrGeneral>Error</ErrGeneral></Error>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    InstallLatin1TextGuard();
    // A second installation would tell each refusal twice.
    InstallLatin1TextGuard();
  }
  void init() { boxes_ = &ScriptMessageBoxes(); }
  void cleanup() { SetMessageBoxHandler(nullptr); }

  void theTextTest() {
    QVERIFY(!HoldsCharacterBeyondLatin1(QString()));
    QVERIFY(!HoldsCharacterBeyondLatin1(QStringLiteral("Prüfstand ÿ ß é \t")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("Motor 日")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("a\u0100")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("😀")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("€")));
  }

  // Box × route: the characters beyond Latin-1 never reach the text, each
  // refusal is told once; the same route with Latin-1 text changes the box.
  void refusedByEveryRoute_data() {
    // A validating box takes no drop and no paste of the middle button.
    AddBoxRouteRows<Box>({{"line", Box::Line}, {"validating line", Box::Validating}, {"multi-line", Box::Plain}},
                         [](Box box, Route route) {
                           return box != Box::Validating || (route != Route::Drop && route != Route::MiddleButton);
                         });
  }
  void refusedByEveryRoute() {
    QFETCH(int, box);
    QFETCH(int, route);
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    QVERIFY(ShowFocused(widget.get()));
    PutAtEnd(widget.get());

    Enter(widget.get(), Route(route), QStringLiteral("日|本|😀"));
    // A typed key is told per key; a paste, drop or composition once.
    ROUTE_COMPARE(Route(route), boxes_->shown.size(), Route(route) == Route::Typed ? 3 : 1);
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor"));
    for (const MessageBoxRequest& shown : boxes_->shown) {
      QCOMPARE(shown.text, kRefused);
      QCOMPARE(shown.style, int(MsgInformation | MsgOkOnly));
      QCOMPARE(shown.title, QStringLiteral("Error"));
    }

    // Latin-1 passes the same way, the accented letters included.
    boxes_->shown.clear();
    PutAtEnd(widget.get());
    Enter(widget.get(), Route(route), QStringLiteral(" |ä|ß"));
    ROUTE_COMPARE(Route(route), TextOf(widget.get()), QStringLiteral("Motor äß"));
    QVERIFY(boxes_->shown.isEmpty());
  }

  // The middle button pastes the selection when it goes up: the guard lets
  // the press through and takes the release, which never reaches the box; a
  // refused selection is told, a Latin-1 one goes in where the button went
  // up (a validating box takes no such paste). A stand-in selection makes
  // this run where the window system keeps none.
  void middleButtonIsJudgedOnItsRelease_data() {
    QTest::addColumn<int>("box");
    QTest::newRow("line") << int(Box::Line);
    QTest::newRow("validating line") << int(Box::Validating);
    QTest::newRow("multi-line") << int(Box::Plain);
  }
  void middleButtonIsJudgedOnItsRelease() {
    QFETCH(int, box);
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    QVERIFY(ShowFocused(widget.get()));
    QWidget* target = MouseTarget(widget.get());
    MouseButtonsSeen seen(target);
    QString selection = QStringLiteral("日本");
    TextInputFilter::SetSelectionSource([&selection] { return selection; });
    const auto restore = qScopeGuard([] { TextInputFilter::SetSelectionSource(nullptr); });

    QTest::mousePress(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(seen.events, QStringList{QStringLiteral("press")});
    QTest::mouseRelease(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(boxes_->shown.size(), Box(box) == Box::Validating ? 0 : 1);
    if (Box(box) != Box::Validating) QCOMPARE(boxes_->shown.first().text, kRefused);
    QCOMPARE(seen.events, QStringList{QStringLiteral("press")});
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor"));

    selection = QStringLiteral("äß");
    boxes_->shown.clear();
    QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(seen.events, (QStringList{QStringLiteral("press"), QStringLiteral("press")}));
    QCOMPARE(TextOf(widget.get()), Box(box) == Box::Validating ? QStringLiteral("Motor") : QStringLiteral("äßMotor"));
  }

  // Read-only boxes and the file dialogs' own boxes are left alone.
  void outsideTheGuard() {
    QLineEdit readOnly(QStringLiteral("Motor"));
    readOnly.setReadOnly(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日"));
    QApplication::sendEvent(&readOnly, &press);
    QVERIFY(boxes_->shown.isEmpty());

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->clear();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日"));
    QApplication::sendEvent(name, &typed);
    QCOMPARE(name->text(), QStringLiteral("日"));
    QVERIFY(boxes_->shown.isEmpty());
  }
};

QTEST_MAIN(Latin1GuardTest)
#include "test_latin1guard.moc"
