#include "services/CutText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "services/OutsideText.h"

namespace {

// Answers the tool tip events of a view's viewport.
class CutCellTips : public QObject {
 public:
  explicit CutCellTips(QAbstractItemView* view) : QObject(view), view_(view) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || watched != view_->viewport()) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    // A cell's own tool tip is the view's to show.
    if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty()) return false;
    const QString whole = CutCellText(view_, index);
    if (whole.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), PlainToolTip(whole), view_->viewport(), view_->visualRect(index));
    }
    return true;
  }

 private:
  QAbstractItemView* view_;
};

// Paints a cell as the default delegate does, from the readable beginning of
// its text.
class ReadableCells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = ReadableBeginning(option->text);
  }
};

}  // namespace

void ShowCutText(QLabel* label, const QString& shown, const QString& whole) {
  SetPlainText(label, shown);
  label->setToolTip(PlainToolTip(whole));
  const int needed = label->sizeHint().width();
  if (needed > label->width()) label->resize(needed, label->height());
}

void ShowCutCellsWhole(QAbstractItemView* view) {
  view->viewport()->installEventFilter(new CutCellTips(view));
}

void ShowReadableCells(QAbstractItemView* view) {
  view->setItemDelegate(new ReadableCells(view));
  // A name too long for its column is no less the user's to read.
  ShowCutCellsWhole(view);
}

QString CutCellText(const QAbstractItemView* view, const QModelIndex& index) {
  if (!index.isValid()) return {};
  const QString text = ReadableBeginning(index.data(Qt::DisplayRole).toString());
  if (text.isEmpty()) return {};
  // A cell partly scrolled out of its view's window shows only part of its
  // text too.
  const int cell = view->visualRect(index).intersected(view->viewport()->rect()).width();
  return view->sizeHintForIndex(index).width() > cell ? text : QString();
}
