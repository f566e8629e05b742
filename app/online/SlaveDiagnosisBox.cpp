#include "online/SlaveDiagnosisBox.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

#include "services/OutsideText.h"

namespace {

// The diagnosis as the box shows it: its own line breaks, and the
// designation in the first line ("(address) designation …") cut to its
// readable beginning.
QString AsShown(const QString& diagText, const QString& designation) {
  QString text = diagText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (designation.size() <= kShownTextLength || !text.startsWith(QLatin1Char('('))) return text;
  const qsizetype after = text.indexOf(QStringLiteral(") "));
  if (after < 0) return text;
  const qsizetype start = after + 2;
  if (QStringView(text).mid(start, designation.size()) != designation) return text;
  return text.replace(start, designation.size(), ReadableBeginning(designation));
}

}  // namespace

void SlaveDiagnosisBox::Attach(QPlainTextEdit* box) {
  box_ = box;
  box->setReadOnly(true);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void SlaveDiagnosisBox::Show(const QString& diagText) {
  if (box_ == nullptr || (filled_ && diagText == diagText_)) return;
  filled_ = true;
  diagText_ = diagText;
  shown_ = AsShown(diagText, designation_);
  Replace();
}

void SlaveDiagnosisBox::TextChanged() {
  if (replacing_ || box_ == nullptr || box_->toPlainText() == shown_) return;
  Replace();
}

void SlaveDiagnosisBox::Replace() {
  QScrollBar* down = box_->verticalScrollBar();
  QScrollBar* across = box_->horizontalScrollBar();
  // A box scrolled to its end follows the end of a longer text.
  const bool atEnd = down->value() > 0 && down->value() == down->maximum();
  const int top = down->value();
  const int left = across->value();
  // Kept as numbers: a new text resets every cursor of the document.
  const int anchor = box_->textCursor().anchor();
  const int position = box_->textCursor().position();
  replacing_ = true;
  box_->setPlainText(shown_);
  replacing_ = false;
  QTextCursor cursor(box_->document());
  const int last = std::max(0, box_->document()->characterCount() - 1);
  cursor.setPosition(std::min(anchor, last));
  cursor.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
  box_->setTextCursor(cursor);
  down->setValue(atEnd ? down->maximum() : top);
  across->setValue(left);
}
