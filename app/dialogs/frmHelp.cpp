/*
 * Builds a frameless pale yellow window and keeps its label fitted to the text, while the window
 * itself stays at 90 by 90 twips until its user sizes it.
 */
#include "dialogs/frmHelp.h"

#include <QLabel>
#include <QPalette>

#include "services/Conversions.h"

namespace {

// Red 255, green 255, blue 128.
const QColor kPaleYellow(255, 255, 128);

}  // namespace

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmHelp"));
  // Showing the hint must not take activation, and with it the keyboard, from the window in use.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kPaleYellow);
  setPalette(palette);
  resize(TwipsToPixels(QSize(90, 90)));
  Label1 = new QLabel(QStringLiteral("Label1"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAutoFillBackground(true);
  Label1->setPalette(palette);
  Form_Load();
}

void frmHelp::Form_Load() {
  Label1->move(1, 0);
  Label1->adjustSize();
}

void frmHelp::SetCaption(const QString& text) {
  Label1->setText(text);
  Label1->adjustSize();
}
