/*
 * An event filter set once on the application refuses input whose text holds a character beyond
 * U+00FF and shows a message for it.
 */
#include "services/Latin1TextGuard.h"

#include <QApplication>
#include <QPointer>

#include "services/MessageBoxes.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"

namespace {

class Latin1TextGuard : public TextInputFilter {
 public:
  using TextInputFilter::TextInputFilter;

 protected:
  bool Refuses(const QWidget&, const Input& input) const override { return HoldsCharacterBeyondLatin1(input.text); }

  // Told as a refused key is told; without its texts the key is refused all
  // the same.
  void TellRefused(const QWidget&) const override {
    const auto message = Lng(QStringLiteral("/Error/ErrorOnlyLatin1"));
    const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
    if (message && title) MsgBox(*message, MsgInformation | MsgOkOnly, *title);
  }
};

}  // namespace

bool HoldsCharacterBeyondLatin1(const QString& text) {
  for (const QChar c : text) {
    // "é" (U+00E9) passes, "€" (U+20AC) does not. Characters stored as surrogate pairs are caught
    // too, as both halves lie above 0xFF.
    if (c.unicode() > 0xFF) return true;
  }
  return false;
}

void InstallLatin1TextGuard() {
  static QPointer<QObject> installed;
  // The QPointer empties when the application deletes the filter, so a later QApplication gets a
  // new one.
  if (installed != nullptr || qApp == nullptr) return;
  installed = new Latin1TextGuard(qApp);
  qApp->installEventFilter(installed);
}
