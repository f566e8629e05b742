// The slave monitor's diagnosis box: the last diagnosis text of the slave,
// which the user reads, scrolls, selects and copies while the monitor cycle
// reads the diagnosis four times a second. The box takes a new text only
// when the diagnosis has changed, and then keeps where the user was: the
// scrolled position (the end, when the box showed its end), the cursor and
// the selection. Typing and deleting never change it.
//
// The diagnosis names the slave in its first line; a long designation is
// shown there as its readable beginning, so that what the line says of the
// slave stays in sight.
#pragma once

#include <QPointer>
#include <QString>

class QPlainTextEdit;

class SlaveDiagnosisBox {
 public:
  // Makes `box` read-only while its text stays selectable by the keyboard
  // and the mouse.
  void Attach(QPlainTextEdit* box);
  // The slave's designation, as the diagnosis names it.
  void SetDesignation(const QString& designation) { designation_ = designation; }

  // Shows the engine's diagnosis text (line ends CR LF); nothing happens
  // when the box already shows it.
  void Show(const QString& diagText);

  // The box's text changed: a change that is not the box's own is undone.
  void TextChanged();

  // The text as the box shows it.
  const QString& Shown() const { return shown_; }

 private:
  void Replace();

  QPointer<QPlainTextEdit> box_;
  QString designation_;
  QString diagText_;
  QString shown_;
  bool filled_ = false;
  bool replacing_ = false;
};
