// A window taken apart: once its destructor has begun, none of its event
// filters, its helpers' filters or its slots on the application's and its
// children's signals run, though deleting its focused child moves the focus;
// nor does a part of it that is deleted while it lives on.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include "Patience.h"
#include "services/WindowTeardown.h"

namespace {

// What reached the window while it was whole, and after its destructor began.
bool dying = false;
int calls = 0;
int lateCalls = 0;

void Count() {
  ++(dying ? lateCalls : calls);
}

class Helper : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    Count();
    return QObject::eventFilter(watched, event);
  }
};

class Window : public QWidget {
 public:
  Window() {
    first = new QLineEdit(this);
    second = new QLineEdit(this);
    second->move(0, 40);
    first->installEventFilter(this);
    first->installEventFilter(new Helper(this));
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Window::OnFocusChanged);
    connect(first, &QLineEdit::editingFinished, this, [this] { OnFocusChanged(nullptr, nullptr); });
  }
  ~Window() override {
    DetachWindow(this);
    dying = true;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    Count();
    return QWidget::eventFilter(watched, event);
  }
  void OnFocusChanged(QWidget*, QWidget*) { Count(); }

  QLineEdit* first = nullptr;
  QLineEdit* second = nullptr;
};

}  // namespace

class WindowTeardownTest : public QObject {
  Q_OBJECT

 private slots:
  void nothingOfTheWindowRunsOnceItGoes() {
    auto* window = new Window;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->first->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->first, kPatience);
    // Its handlers run while it is whole; deleting it moves the focus away
    // from its focused box, and nothing of it runs any more.
    window->second->setFocus();
    window->first->setFocus();
    QVERIFY(calls > 0);
    delete window;
    QVERIFY(dying);
    QCOMPARE(lateCalls, 0);
  }

  void aPartGoneReachesTheWindowNoMore() {
    // Controls built anew: the old part goes while the window lives on.
    dying = false;
    QWidget window;
    auto* part = new QWidget(&window);
    auto* box = new QLineEdit(part);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    auto* helper = new Helper(&window);
    box->installEventFilter(helper);
    other->installEventFilter(helper);
    int partSignals = 0;
    QObject::connect(box, &QObject::destroyed, &window, [&partSignals] { ++partSignals; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), box, kPatience);
    const int before = calls;
    DetachWindowPart(part, &window);
    delete part;
    QCOMPARE(calls, before);
    QCOMPARE(partSignals, 0);
    // The rest of the window still reaches it.
    other->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(calls > before, kPatience);
  }
};

QTEST_MAIN(WindowTeardownTest)
#include "test_windowteardown.moc"
