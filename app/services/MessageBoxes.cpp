#include "services/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "services/WindowHelpers.h"

namespace {

QList<int> Buttons(int style) {
  switch (style & 7) {
    case MsgOkCancel:
      return {MsgAnsOk, MsgAnsCancel};
    case MsgAbortRetryIgnore:
      return {MsgAnsAbort, MsgAnsRetry, MsgAnsIgnore};
    case MsgYesNoCancel:
      return {MsgAnsYes, MsgAnsNo, MsgAnsCancel};
    case MsgYesNo:
      return {MsgAnsYes, MsgAnsNo};
    case MsgRetryCancel:
      return {MsgAnsRetry, MsgAnsCancel};
    default:
      return {MsgAnsOk};
  }
}

QMessageBox::StandardButton StandardFor(int answer) {
  switch (answer) {
    case MsgAnsOk:
      return QMessageBox::Ok;
    case MsgAnsCancel:
      return QMessageBox::Cancel;
    case MsgAnsAbort:
      return QMessageBox::Abort;
    case MsgAnsRetry:
      return QMessageBox::Retry;
    case MsgAnsIgnore:
      return QMessageBox::Ignore;
    case MsgAnsYes:
      return QMessageBox::Yes;
    default:
      return QMessageBox::No;
  }
}

QMessageBox::Icon IconFor(int style) {
  switch (style & 0x70) {
    case MsgCritical:
      return QMessageBox::Critical;
    case MsgQuestion:
      return QMessageBox::Question;
    case MsgExclamation:
      return QMessageBox::Warning;
    case MsgInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

class DialogMessageBoxes : public MessageBoxHandler {
 public:
  int Show(const MessageBoxRequest& request) override {
    QMessageBox box(DialogOwner());
    const QList<int> answers = Buttons(request.style);
    BuildMessageBox(box, request);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (int answer : answers) {
      if (StandardFor(answer) == clicked) return answer;
    }
    return EscapeAnswer(request.style);
  }
};

std::unique_ptr<MessageBoxHandler>& Handler() {
  static std::unique_ptr<MessageBoxHandler> handler;
  return handler;
}

int keepers = 0;
QList<MessageBoxRequest> kept;

MessageBoxRequest Request(const QString& text, int style, const std::optional<QString>& title) {
  MessageBoxRequest request;
  request.text = text;
  request.style = style;
  request.title = title ? *title : QApplication::applicationName();
  return request;
}

// The boxes up now (a box can open over another), and what waits for none
// to be up.
int boxesUp = 0;
QList<std::function<void()>> waitingForNoBox;

void RunWhatWaitsForNoBox() {
  if (boxesUp > 0) return;
  const QList<std::function<void()>> waiting = std::exchange(waitingForNoBox, {});
  for (const std::function<void()>& then : waiting) then();
}

int Show(const MessageBoxRequest& request) {
  if (!Handler()) Handler() = std::make_unique<DialogMessageBoxes>();
  ++boxesUp;
  struct Closed {
    ~Closed() {
      if (--boxesUp == 0 && !waitingForNoBox.isEmpty() && qApp != nullptr)
        QTimer::singleShot(0, qApp, &RunWhatWaitsForNoBox);
    }
  } closed;
  return Handler()->Show(request);
}

}  // namespace

int TitleBarWidth(const QString& title, const QWidget* window) {
  const QStyle* style = window != nullptr ? window->style() : QApplication::style();
  const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  // The title bar holds the window's icon and its buttons (at most three,
  // each about as wide as the bar is high) beside the title.
  return QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(title) + 4 * bar +
         2 * frame;
}

QString BreakableLongWords(const QString& text) {
  // A box is at most about as wide as the screen and breaks its lines between
  // words only: a word longer than that (a name of a project or GSD file
  // without a blank) would run past its right edge, cut. Such a word may
  // break anywhere, so it wraps and shows whole: a zero-width space after
  // each of its characters (never inside a character pair, nor before a
  // combining mark) lets the line end where the box ends.
  constexpr qsizetype kLongWord = 30;
  QString out;
  out.reserve(text.size());
  qsizetype wordStart = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !text.at(i).isSpace()) continue;
    const QStringView word = QStringView(text).mid(wordStart, i - wordStart);
    if (word.size() <= kLongWord) {
      out += word;
    } else {
      for (qsizetype k = 0; k < word.size(); ++k) {
        out += word.at(k);
        const bool last = k + 1 == word.size();
        if (!last && !word.at(k).isHighSurrogate() && !word.at(k + 1).isMark()) out += QChar(0x200B);
      }
    }
    if (i < text.size()) out += text.at(i);
    wordStart = i + 1;
  }
  return out;
}

void BuildMessageBox(QMessageBox& box, const MessageBoxRequest& request) {
  QString text = BreakableLongWords(request.text);
  // Texts break lines with a lone carriage return.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setIcon(IconFor(request.style));
  box.setWindowTitle(request.title);
  // Messages carry names from GSD and project files: never markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  const QList<int> answers = Buttons(request.style);
  for (int answer : answers) box.addButton(StandardFor(answer));
  box.setDefaultButton(StandardFor(DefaultAnswer(request.style)));
  box.setEscapeButton(box.button(StandardFor(EscapeAnswer(request.style))));
  // A short message under a long title would make the box narrower than its
  // title, and the window manager would cut the title. The box sizes itself
  // from its layout when shown: a row as wide as the title keeps it wide.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(TitleBarWidth(request.title, &box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

int EscapeAnswer(int style) {
  const QList<int> buttons = Buttons(style);
  if (buttons.contains(MsgAnsCancel)) return MsgAnsCancel;
  if (buttons.size() == 1) return buttons.front();
  // Yes/No and Abort/Retry/Ignore boxes cannot be dismissed without a choice;
  // their last button is the safe reading.
  return buttons.back();
}

int DefaultAnswer(int style) {
  const QList<int> buttons = Buttons(style);
  int index = 0;
  if (style & MsgDefaultButton3)
    index = 2;
  else if (style & MsgDefaultButton2)
    index = 1;
  return buttons.value(index, buttons.front());
}

int MsgBox(const QString& text, int style, const std::optional<QString>& title) {
  const MessageBoxRequest request = Request(text, style, title);
  if (keepers > 0 && Buttons(style).size() == 1) {
    kept.append(request);
    return MsgAnsOk;
  }
  return Show(request);
}

int MsgBoxNeverKept(const QString& text, int style, const std::optional<QString>& title) {
  return Show(Request(text, style, title));
}

MessageBoxesKept::MessageBoxesKept() {
  ++keepers;
}

MessageBoxesKept::~MessageBoxesKept() {
  if (--keepers > 0) return;
  const QList<MessageBoxRequest> boxes = std::exchange(kept, {});
  for (const MessageBoxRequest& box : boxes) Show(box);
}

const QList<MessageBoxRequest>& MessageBoxesKept::Kept() {
  return kept;
}

void MessageBoxesKept::Drop() {
  kept.clear();
}

QList<MessageBoxRequest> MessageBoxesKept::TakeFrom(qsizetype first) {
  first = std::clamp<qsizetype>(first, 0, kept.size());
  QList<MessageBoxRequest> taken = kept.mid(first);
  kept.resize(first);
  return taken;
}

void WhenNoMessageBoxIsUp(std::function<void()> then) {
  if (boxesUp == 0) {
    then();
    return;
  }
  waitingForNoBox.append(std::move(then));
}

void SetMessageBoxHandler(std::unique_ptr<MessageBoxHandler> handler) {
  Handler() = std::move(handler);
}

int ScriptedMessageBoxes::Show(const MessageBoxRequest& request) {
  shown.append(request);
  if (takesFocus) {
    // As a real box does: a window of its own takes the focus while it is up,
    // and the window that had it gets it back when it closes.
    QPointer<QWidget> before = QApplication::activeWindow();
    QDialog box;
    box.setWindowTitle(request.title);
    auto* button = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    box.activateWindow();
    button->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    if (whileShown) whileShown(request);
    box.hide();
    if (before != nullptr) before->activateWindow();
    QApplication::processEvents();
  } else if (whileShown) {
    whileShown(request);
  }
  if (!answers.isEmpty()) return answers.takeFirst();
  return DefaultAnswer(request.style);
}

ScriptedMessageBoxes& ScriptMessageBoxes() {
  auto scripted = std::make_unique<ScriptedMessageBoxes>();
  ScriptedMessageBoxes& ref = *scripted;
  SetMessageBoxHandler(std::move(scripted));
  return ref;
}
