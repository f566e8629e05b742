// The property dialogs' controls: made at their place in twips, captioned
// from the language documents and given the background that tells a box the
// user may edit from one that only shows its value.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include "services/Conversions.h"

class QLabel;
class QLineEdit;
class QTabWidget;

// A control of type W on `parent` with its object name, placed in twips.
template <class W>
W* MakeControl(QWidget* parent, const char* name, const QRect& twips) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(TwipsToPixels(twips));
  return w;
}

// A label with its caption, placed in twips.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& twips);

// The text of a label, the caption of a button (with its access key) or the
// title of a frame, from the language key; a missing key keeps the caption.
void SetCaption(QWidget* control, const char* key);

// The button-face background for a box that may not be edited, the window
// background for one that may.
void SetEditBackground(QWidget* box, bool readOnly);

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages of `tabs` (round, as a tab
// control turns them itself) wherever the focus is in `dialog`, the buttons
// outside the pages included.
void TurnPagesWithCtrlTab(QWidget* dialog, QTabWidget* tabs);

// Keeps a box at least as wide as its font needs for `widest`, whatever room
// the window's layout has: a dialog squeezed to its smallest size (a small or
// scaled screen) cuts no digit off a value.
void FitBoxToText(QLineEdit* box, const QString& widest);
