#include "services/KeyFilters.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

constexpr QLatin1StringView kNumberOrHexCharacters("0123456789ABCDEFabcdefx,;.-");

bool Accepted(int16_t code, QLatin1StringView characters, std::initializer_list<int16_t> codes) {
  for (const int16_t c : codes)
    if (code == c) return true;
  return code > 0 && code < 256 && characters.contains(QLatin1Char(static_cast<char>(code)));
}

int16_t Reject(int16_t& KeyAscii, const char* messageKey = "/Error/ErrorOnlyNumerical") {
  KeyAscii = 0;
  // Without its texts the box cannot be built; the key is dropped all the same.
  const auto message = Lng(QLatin1String(messageKey));
  const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
  if (message && title) MsgBox(*message, MsgInformation | MsgOkOnly, *title);
  return 0;
}

class KeyFilter : public QObject {
 public:
  KeyFilter(QWidget* box, KeyFilterKind kind) : QObject(box), kind_(kind) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A paste goes in only when each of its characters would have been taken typed.
    if (key.matches(QKeySequence::Paste)) {
      for (const QChar ch : QApplication::clipboard()->text()) {
        if (ch.unicode() < 0x20) continue;
        if (!Passes(ch.unicode() < 256 ? static_cast<int16_t>(ch.unicode()) : int16_t('?'))) return true;
      }
      return false;
    }
    const int code = KeyAsciiOf(key);
    return code >= 0 && !Passes(static_cast<int16_t>(code));
  }

 private:
  bool Passes(int16_t key) const {
    return (kind_ == KeyFilterKind::Number ? NumberPressed(key) : NumberOrHexValuePressed(key)) != 0;
  }

  KeyFilterKind kind_;
};

}  // namespace

int16_t NumberPressed(int16_t& KeyAscii) {
  if (KeyAscii < 48 && KeyAscii != 8 && KeyAscii != 12 && KeyAscii != 27) return 1;
  if (Accepted(KeyAscii, QLatin1StringView("0123456789"), {8, 12, 27})) return 1;
  return Reject(KeyAscii);
}

int16_t NumberOrHexValuePressed(int16_t& KeyAscii) {
  if (Accepted(KeyAscii, kNumberOrHexCharacters, {8, 13, 32, 27})) return 1;
  return Reject(KeyAscii);
}

int16_t HexValuePressed(int16_t& KeyAscii) {
  if (Accepted(KeyAscii, kNumberOrHexCharacters, {8, 13, 32, 27})) return 1;
  return Reject(KeyAscii, "/Error/ErrorOnlyHexValue");
}

int KeyAsciiOf(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) return -1;
  switch (event.key()) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    default:
      break;
  }
  // A shortcut (Ctrl+A, Ctrl+C, ...) types no character; AltGr, which some
  // platforms report as Ctrl+Alt, does.
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) return -1;
  const QString text = event.text();
  if (text.isEmpty()) return -1;
  const char16_t c = text.at(0).unicode();
  // Delete types no character although some platforms report 127; the other
  // control characters come from shortcuts.
  if (c == 127 || c < 32) return -1;
  return c < 256 ? static_cast<int>(c) : int('?');
}

QObject* InstallKeyFilter(QWidget* textBox, KeyFilterKind kind) {
  if (textBox == nullptr) return nullptr;
  auto* filter = new KeyFilter(textBox, kind);
  textBox->installEventFilter(filter);
  return filter;
}
