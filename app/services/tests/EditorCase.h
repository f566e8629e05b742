// The shared walk through one in-place editor of a window, run by each
// window's test over a table of its editors: opened on its cell, a valid
// beginning typed, then a key the editor refuses, while message boxes take
// the focus as real ones do. Nothing may reach the engine then and the editor
// must still be open with the text its window wants; the commit key (or the
// window's own commit, a click on its command) then writes exactly once.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <functional>

#include "services/MessageBoxes.h"

struct EditorCase {
  // Opens the editor on its cell and answers it (it has the focus).
  std::function<QWidget*()> open;
  // Typed over the whole text first; empty for a list.
  QString prefix;
  // The refused key and, for a text box, the text it must leave.
  Qt::Key refusedKey = Qt::Key_unknown;
  QString textAfterRefusal;
  // Message boxes the refusal shows (the window's design names them).
  int boxesAfterRefusal = 0;
  // The writes to the engine so far.
  std::function<int()> writes;
  // Commits as the user does; by default the Enter key in the editor.
  std::function<void(QWidget* editor)> commit;
};

Q_DECLARE_METATYPE(EditorCase)

// True when the widget with the focus is the editor or a part of it (the
// popup of a drop-down list is a window of its own).
inline bool HasEditorFocus(const QWidget* editor) {
  for (const QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
    if (w == editor) return true;
  return false;
}

inline void RunEditorCase(const EditorCase& c, ScriptedMessageBoxes& boxes) {
  boxes.takesFocus = true;
  boxes.shown.clear();
  QWidget* editor = c.open();
  QVERIFY(editor != nullptr);
  QApplication::processEvents();
  QVERIFY(editor->isVisible());
  QVERIFY(HasEditorFocus(editor));
  const int before = c.writes();

  auto* text = qobject_cast<QLineEdit*>(editor);
  if (text != nullptr && !c.prefix.isNull()) {
    text->selectAll();
    QTest::keyClicks(text, c.prefix);
    QCOMPARE(text->text(), c.prefix);
  }
  bool lostFocusToBox = false;
  boxes.whileShown = [&](const MessageBoxRequest&) { lostFocusToBox = !HasEditorFocus(editor); };
  QTest::keyClick(editor, c.refusedKey, Qt::NoModifier);
  QApplication::processEvents();
  boxes.whileShown = nullptr;
  QCOMPARE(c.writes(), before);
  QCOMPARE(boxes.shown.size(), c.boxesAfterRefusal);
  if (c.boxesAfterRefusal > 0) QVERIFY2(lostFocusToBox, "the box did not take the focus");
  QVERIFY2(editor->isVisible(), "the refused key closed the editor");
  QVERIFY2(HasEditorFocus(editor), "the editor did not get the focus back");
  if (text != nullptr) QCOMPARE(text->text(), c.textAfterRefusal);

  if (c.commit)
    c.commit(editor);
  else
    QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  QCOMPARE(c.writes(), before + 1);
}
