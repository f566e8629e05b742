#include "services/TextBound.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"

namespace {

// A box's room, its stored text and how it keeps a new line break travel with
// the box, where the one filter of the application finds them.
constexpr const char* kRoomProperty = "trellanTextRoom";
constexpr const char* kStoredProperty = "trellanStoredText";
constexpr const char* kNewBreakProperty = "trellanNewLineBreak";
constexpr const char* kFollowedProperty = "trellanTextFollowed";

int WithinBound(qsizetype length) {
  return static_cast<int>(std::clamp<qsizetype>(length, 0, PBCORE_TEXT_BOUND));
}

QString BreakText(LineEnds ends) {
  return ends == LineEnds::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// The length of the stored text's line break that starts at `at`: 2 for
// CR LF, 1 for CR or LF, 0 where none starts.
qsizetype BreakFrom(const QString& stored, qsizetype at) {
  if (at >= stored.size()) return 0;
  if (stored.at(at) == u'\r') return at + 1 < stored.size() && stored.at(at + 1) == u'\n' ? 2 : 1;
  return stored.at(at) == u'\n' ? 1 : 0;
}

// The length of the stored text's line break that ends at `end`.
qsizetype BreakUpTo(const QString& stored, qsizetype end) {
  if (end <= 0) return 0;
  if (stored.at(end - 1) == u'\n') return end >= 2 && stored.at(end - 2) == u'\r' ? 2 : 1;
  return stored.at(end - 1) == u'\r' ? 1 : 0;
}

// A text as a multi-line box keeps it once inserted: every kind of line
// break becomes one line feed.
QString AsBoxKeepsIt(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const QChar brk : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
    text.replace(brk, QLatin1Char('\n'));
  return text;
}

// The box's text as it holds it, each line break one line feed. The raw
// text, not toPlainText(), which gives a no-break space as a blank.
QString BoxText(const QPlainTextEdit& box) {
  return AsBoxKeepsIt(box.document()->toRawText());
}

// How a box's text is kept: the stored text's beginning and end that the box
// still shows as they were, and between them what the user made, with new
// line breaks. Only characters that are alike on both sides are taken over,
// so whatever the box holds, the result holds exactly its characters.
struct Kept {
  qsizetype boxFrom = 0, boxTo = 0;        // the user's part of the box text
  qsizetype storedTo = 0, storedFrom = 0;  // the stored beginning [0, storedTo), end [storedFrom, size)
};

Kept Compare(const QString& box, const QString& stored) {
  qsizetype i = 0, j = 0;
  while (i < box.size() && j < stored.size()) {
    const qsizetype brk = BreakFrom(stored, j);
    const bool alike = box.at(i) == u'\n' ? brk > 0 : brk == 0 && box.at(i) == stored.at(j);
    if (!alike) break;
    ++i;
    j += brk > 0 ? brk : 1;
  }
  qsizetype k = box.size(), l = stored.size();
  while (k > i && l > j) {
    const qsizetype brk = BreakUpTo(stored, l);
    const bool alike = box.at(k - 1) == u'\n' ? brk > 0 && l - brk >= j : brk == 0 && box.at(k - 1) == stored.at(l - 1);
    if (!alike) break;
    --k;
    l -= brk > 0 ? brk : 1;
  }
  return {i, k, j, l};
}

qsizetype StoredLength(const QString& box, const QString& stored, const QString& newBreak) {
  const Kept kept = Compare(box, stored);
  const QStringView made = QStringView(box).sliced(kept.boxFrom, kept.boxTo - kept.boxFrom);
  return kept.storedTo + made.size() + made.count(u'\n') * (newBreak.size() - 1) + stored.size() - kept.storedFrom;
}

QString Stored(const QString& box, const QString& stored, const QString& newBreak) {
  const Kept kept = Compare(box, stored);
  QString made = box.mid(kept.boxFrom, kept.boxTo - kept.boxFrom);
  if (newBreak != QLatin1String("\n")) made.replace(QLatin1Char('\n'), newBreak);
  return stored.left(kept.storedTo) + made + stored.mid(kept.storedFrom);
}

QString NewBreakOf(const QWidget& box) {
  const QVariant brk = box.property(kNewBreakProperty);
  return brk.isValid() ? brk.toString() : QStringLiteral("\n");
}

// The length the box's text would have, as the project keeps it, with the
// input in it.
qsizetype LengthWith(const QWidget& box, const TextInputFilter::Input& input) {
  if (const auto* line = qobject_cast<const QLineEdit*>(&box)) {
    qsizetype length = line->text().size() + input.text.size();
    if (input.replacesSelection) length -= line->selectedText().size();
    return length;
  }
  const auto& plain = static_cast<const QPlainTextEdit&>(box);
  QString text = BoxText(plain);
  const QTextCursor cursor = plain.textCursor();
  qsizetype at = input.at < 0 ? cursor.selectionStart() : input.at;
  if (input.replacesSelection && cursor.hasSelection()) {
    const qsizetype from = cursor.selectionStart(), to = cursor.selectionEnd();
    text.remove(from, to - from);
    if (input.at < 0 || (at > from && at < to))
      at = from;
    else if (at >= to)
      at -= to - from;
  }
  text.insert(std::clamp<qsizetype>(at, 0, text.size()), AsBoxKeepsIt(input.text));
  return StoredLength(text, plain.property(kStoredProperty).toString(), NewBreakOf(plain));
}

class TextBoundGuard : public TextInputFilter {
 public:
  using TextInputFilter::TextInputFilter;

 protected:
  bool Refuses(const QWidget& box, const Input& input) const override {
    const QVariant room = box.property(kRoomProperty);
    if (!room.isValid()) return false;
    if (qobject_cast<const QLineEdit*>(&box) == nullptr && qobject_cast<const QPlainTextEdit*>(&box) == nullptr)
      return false;
    return LengthWith(box, input) > room.toInt();
  }

  // Told as a refused key is told; without its texts the text is refused
  // all the same. Where a new line break takes two characters, the message
  // says so.
  void TellRefused(const QWidget& box) const override {
    const bool crLf = NewBreakOf(box).size() == 2 && qobject_cast<const QPlainTextEdit*>(&box) != nullptr;
    const auto message =
        Lng(crLf ? QStringLiteral("/Error/ErrorTextTooLongCrLf") : QStringLiteral("/Error/ErrorTextTooLong"));
    const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
    if (message && title) MsgBox(message->arg(box.property(kRoomProperty).toInt()), MsgInformation | MsgOkOnly, *title);
  }
};

// The stored text follows every change of the box, each compared with the
// text as it stood just before it: one change is one stretch of the text, so
// the line breaks outside it keep their kinds however many changes the user
// makes, far apart or not.
void FollowChanges(QPlainTextEdit* box) {
  if (box->property(kFollowedProperty).toBool()) return;
  box->setProperty(kFollowedProperty, true);
  QObject::connect(box->document(), &QTextDocument::contentsChanged, box, [box] {
    box->setProperty(kStoredProperty,
                     Stored(BoxText(*box), box->property(kStoredProperty).toString(), NewBreakOf(*box)));
  });
}

void InstallTextBoundGuard() {
  static QPointer<QObject> installed;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new TextBoundGuard(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace

void BoundTextBox(QLineEdit* box, int room) {
  InstallTextBoundGuard();
  box->setProperty(kRoomProperty, WithinBound(room));
  box->setMaxLength(WithinBound(room));
}

void BoundTextBox(QPlainTextEdit* box, int room, LineEnds ends) {
  InstallTextBoundGuard();
  box->setProperty(kRoomProperty, WithinBound(room));
  box->setProperty(kStoredProperty, Stored(BoxText(*box), QString(), BreakText(ends)));
  box->setProperty(kNewBreakProperty, BreakText(ends));
  FollowChanges(box);
}

void ShowWhole(QLineEdit* box, const QString& text, int typingLimit) {
  BoundTextBox(box, WithinBound(std::max<qsizetype>(typingLimit, text.size())));
  // The box keeps what its maximum length allows.
  box->setText(text);
}

void ShowWhole(QPlainTextEdit* box, const QString& stored, int typingLimit, LineEnds ends) {
  const int room = WithinBound(std::max<qsizetype>(typingLimit, stored.size()));
  BoundTextBox(box, room, ends);
  // Cut where the project's characters reach the room: a CR LF that would
  // keep only its CR is left out whole, as is half a character pair.
  qsizetype kept = std::min<qsizetype>(stored.size(), room);
  if (kept < stored.size() && kept > 0 && stored.at(kept - 1) == u'\r' && stored.at(kept) == u'\n') --kept;
  if (kept > 0 && kept < stored.size() && stored.at(kept - 1).isHighSurrogate()) --kept;
  const QString shown = stored.left(kept);
  for (qsizetype at = 0; at < shown.size(); ++at) {
    if (const qsizetype brk = BreakFrom(shown, at)) {
      box->setProperty(kNewBreakProperty, shown.mid(at, brk));
      break;
    }
  }
  box->setProperty(kStoredProperty, shown);
  box->setPlainText(AsBoxKeepsIt(shown));
}

QString StoredText(const QPlainTextEdit* box) {
  return Stored(BoxText(*box), box->property(kStoredProperty).toString(), NewBreakOf(*box));
}
