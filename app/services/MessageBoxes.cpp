#include "services/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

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
    QString text = request.text;
    // Texts break lines with a lone carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(IconFor(request.style), request.title, text, QMessageBox::NoButton, QApplication::activeWindow());
    // Messages carry names from GSD and project files: never markup.
    box.setTextFormat(Qt::PlainText);
    const QList<int> answers = Buttons(request.style);
    for (int answer : answers) box.addButton(StandardFor(answer));
    box.setDefaultButton(StandardFor(DefaultAnswer(request.style)));
    box.setEscapeButton(box.button(StandardFor(EscapeAnswer(request.style))));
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

}  // namespace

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
  MessageBoxRequest request;
  request.text = text;
  request.style = style;
  request.title = title ? *title : QApplication::applicationName();
  if (!Handler()) Handler() = std::make_unique<DialogMessageBoxes>();
  return Handler()->Show(request);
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
