#include "services/TextBound.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>

#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"

namespace {

// A multi-line box's room and line ends travel with the box, where the one
// filter of the application finds them.
constexpr const char* kRoomProperty = "trellanTextRoom";
constexpr const char* kCrLfProperty = "trellanTextCrLf";

int WithinBound(qsizetype length) {
  return static_cast<int>(std::clamp<qsizetype>(length, 0, PBCORE_TEXT_BOUND));
}

// A text as a multi-line box keeps it once inserted: every kind of line
// break becomes one.
QString AsBoxKeepsIt(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QChar brk : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
    text.replace(brk, QLatin1Char('\n'));
  return text;
}

LineEnds EndsOf(const QWidget& box) {
  return box.property(kCrLfProperty).toBool() ? LineEnds::CrLf : LineEnds::Single;
}

class TextBoundGuard : public TextInputFilter {
 public:
  using TextInputFilter::TextInputFilter;

 protected:
  bool Refuses(const QWidget& box, const Input& input) const override {
    const auto* plain = qobject_cast<const QPlainTextEdit*>(&box);
    const QVariant room = box.property(kRoomProperty);
    if (plain == nullptr || !room.isValid()) return false;
    const LineEnds ends = EndsOf(box);
    qsizetype length = ProjectLength(plain->toPlainText(), ends) + ProjectLength(AsBoxKeepsIt(input.text), ends);
    if (input.replacesSelection) length -= ProjectLength(plain->textCursor().selection().toPlainText(), ends);
    return length > room.toInt();
  }

  // Told as a refused key is told; without its texts the text is refused
  // all the same.
  void TellRefused(const QWidget& box) const override {
    const auto message = Lng(QStringLiteral("/Error/ErrorTextTooLong"));
    const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
    if (message && title) MsgBox(message->arg(box.property(kRoomProperty).toInt()), MsgInformation | MsgOkOnly, *title);
  }
};

void InstallTextBoundGuard() {
  static QPointer<QObject> installed;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new TextBoundGuard(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace

qsizetype ProjectLength(const QString& boxText, LineEnds ends) {
  return boxText.size() + (ends == LineEnds::CrLf ? boxText.count(QLatin1Char('\n')) : 0);
}

void BoundTextBox(QLineEdit* box, int room) {
  box->setMaxLength(WithinBound(room));
}

void BoundTextBox(QPlainTextEdit* box, int room, LineEnds ends) {
  InstallTextBoundGuard();
  box->setProperty(kRoomProperty, WithinBound(room));
  box->setProperty(kCrLfProperty, ends == LineEnds::CrLf);
}

void ShowWhole(QLineEdit* box, const QString& text, int typingLimit) {
  BoundTextBox(box, WithinBound(std::max<qsizetype>(typingLimit, text.size())));
  // The box keeps what its maximum length allows.
  box->setText(text);
}

void ShowWhole(QPlainTextEdit* box, const QString& text, int typingLimit, LineEnds ends) {
  const int room = WithinBound(std::max<qsizetype>(typingLimit, ProjectLength(text, ends)));
  BoundTextBox(box, room, ends);
  if (ProjectLength(text, ends) <= room) {
    box->setPlainText(text);
    return;
  }
  // Cut where the project's characters reach the room.
  qsizetype kept = 0;
  for (qsizetype length = 0; kept < text.size(); ++kept) {
    length += ends == LineEnds::CrLf && text.at(kept) == QLatin1Char('\n') ? 2 : 1;
    if (length > room) break;
  }
  if (kept > 0 && text.at(kept - 1).isHighSurrogate()) --kept;
  box->setPlainText(text.left(kept));
}
