#include "services/KeyFilters.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

#include "services/MessageBoxes.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"

namespace {

constexpr QLatin1StringView kNumberOrHexCharacters("0123456789ABCDEFabcdefx,;.-");

bool Accepted(int16_t code, QLatin1StringView characters, std::initializer_list<int16_t> codes) {
  for (const int16_t c : codes)
    if (code == c) return true;
  return code > 0 && code < 256 && characters.contains(QLatin1Char(static_cast<char>(code)));
}

// Whether a box of `kind` takes the typed key `code`, as the key filters
// below decide it.
bool Takes(int16_t code, KeyFilterKind kind) {
  if (kind == KeyFilterKind::Number) {
    if (code < 48 && code != 8 && code != 12 && code != 27) return true;
    return Accepted(code, QLatin1StringView("0123456789"), {8, 12, 27});
  }
  return Accepted(code, kNumberOrHexCharacters, {8, 13, 32, 27});
}

const char* RefusalMessage(KeyFilterKind kind) {
  return kind == KeyFilterKind::HexValue ? "/Error/ErrorOnlyHexValue" : "/Error/ErrorOnlyNumerical";
}

void TellRefusal(const char* messageKey) {
  // Without its texts the box cannot be built; the key is dropped all the same.
  const auto message = Lng(QLatin1String(messageKey));
  const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
  if (message && title) MsgBox(*message, MsgInformation | MsgOkOnly, *title);
}

int16_t Reject(int16_t& KeyAscii, const char* messageKey = "/Error/ErrorOnlyNumerical") {
  KeyAscii = 0;
  TellRefusal(messageKey);
  return 0;
}

constexpr char kTypedKeysProperty[] = "trellanTypedKeysOnly";

// The one filter over the boxes that take only digits or hexadecimal values:
// what arrives other than typed goes in whole or not at all. Typed keys are
// the boxes' own filters' to judge.
class TypedCharactersGuard : public TextInputFilter {
 public:
  using TextInputFilter::TextInputFilter;

 protected:
  bool Refuses(const QWidget& box, const Input& input) const override {
    const std::optional<KeyFilterKind> kind = KindOf(box);
    if (!kind || input.typed) return false;
    // A paste comes here as what the box's paste rule made of it.
    for (const QChar ch : input.text) {
      // Line ends and tabs of a copied cell do not count as characters.
      if (ch.unicode() < 0x20) continue;
      if (!Takes(ch.unicode() < 256 ? static_cast<int16_t>(ch.unicode()) : int16_t('?'), *kind)) return true;
    }
    return false;
  }
  void TellRefused(const QWidget& box) const override {
    TellRefusal(RefusalMessage(KindOf(box).value_or(KeyFilterKind::Number)));
  }

 private:
  static std::optional<KeyFilterKind> KindOf(const QWidget& box) {
    const QVariant kind = box.property(kTypedKeysProperty);
    if (!kind.isValid()) return std::nullopt;
    return static_cast<KeyFilterKind>(kind.toInt());
  }
};

class KeyFilter : public QObject {
 public:
  KeyFilter(QWidget* box, KeyFilterKind kind) : QObject(box), kind_(kind) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A paste is the paste road's (the box's guard below judges it whole).
    if (key.matches(QKeySequence::Paste)) return false;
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
  if (Takes(KeyAscii, KeyFilterKind::Number)) return 1;
  return Reject(KeyAscii);
}

int16_t NumberOrHexValuePressed(int16_t& KeyAscii) {
  if (Takes(KeyAscii, KeyFilterKind::NumberOrHex)) return 1;
  return Reject(KeyAscii);
}

int16_t HexValuePressed(int16_t& KeyAscii) {
  if (Takes(KeyAscii, KeyFilterKind::HexValue)) return 1;
  return Reject(KeyAscii, RefusalMessage(KeyFilterKind::HexValue));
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
  // An access key (Alt with a letter) types none either.
  if (IsAccessKey(event)) return -1;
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
  TakesTypedCharactersOnly(textBox, kind);
  return filter;
}

void TakesTypedCharactersOnly(QWidget* textBox, KeyFilterKind kind) {
  if (textBox == nullptr || qApp == nullptr) return;
  textBox->setProperty(kTypedKeysProperty, static_cast<int>(kind));
  TrimsPastedBlanks(textBox);
  static QPointer<QObject> installed;
  if (installed != nullptr) return;
  installed = new TypedCharactersGuard(qApp);
  qApp->installEventFilter(installed);
}
