#include "dialogs/DialogControls.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// Turns the pages on Ctrl+Tab for any control of the dialog. It listens to
// the whole application: the main window's area of bus views takes Ctrl+Tab
// for itself from every window it is an ancestor of, and a dialog opened by
// a bus view is one of those. Installed after it, this filter hears the keys
// first.
class PageTurner : public QObject {
 public:
  PageTurner(QWidget* dialog, QTabWidget* tabs) : QObject(tabs), dialog_(dialog), tabs_(tabs) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != dialog_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // As a tab control turns its pages itself: Ctrl with Tab or Backtab,
    // Shift turning back.
    const bool ctrlTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                         (key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::AltModifier);
    const int count = tabs_->count();
    if (!ctrlTab || count < 2 || !tabs_->isEnabled()) return false;
    const int step = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    int page = tabs_->currentIndex();
    for (int tried = 0; tried < count; ++tried) {
      page = (page + step + count) % count;
      if (tabs_->isTabEnabled(page)) break;
    }
    tabs_->setCurrentIndex(page);
    return true;
  }

 private:
  QWidget* dialog_;
  QTabWidget* tabs_;
};

}  // namespace

void TurnPagesWithCtrlTab(QWidget* dialog, QTabWidget* tabs) {
  new PageTurner(dialog, tabs);
}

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

void FitBoxToText(QLineEdit* box, const QString& widest) {
  // The room the box keeps around its text: the frame as the style draws it,
  // the text margins and the box's own two pixels on either side, and the
  // cursor after the last digit.
  constexpr int kInnerMargin = 2;
  constexpr int kCursor = 1;
  QStyleOptionFrame option;
  option.initFrom(box);
  option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
  option.state |= QStyle::State_Sunken;
  const QMargins text = box->textMargins();
  const QFontMetrics metrics = box->fontMetrics();
  const QSize contents(metrics.horizontalAdvance(widest) + 2 * kInnerMargin + text.left() + text.right() + kCursor,
                       metrics.height());
  box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width());
}
