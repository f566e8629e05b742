#include "dialogs/DialogControls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>

#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& twips) {
  QLabel* label = MakeControl<QLabel>(parent, name, twips);
  label->setText(QString::fromLatin1(text));
  return label;
}

void SetCaption(QWidget* control, const char* key) {
  const auto text = Lng(QString::fromLatin1(key));
  if (!text) return;
  if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(*text);
  else if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(GetMenuWithAlt(*text));
  else if (auto* box = qobject_cast<QGroupBox*>(control))
    box->setTitle(*text);
}

void SetEditBackground(QWidget* box, bool readOnly) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, DesignColor(readOnly ? 0x8000000F : 0x80000005));
  box->setPalette(palette);
}
