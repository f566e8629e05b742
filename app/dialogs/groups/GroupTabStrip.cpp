#include "dialogs/groups/GroupTabStrip.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "services/Conversions.h"
#include "services/OutsideText.h"

GroupTabStrip::GroupTabStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GroupviewTab"));
  setFocusPolicy(Qt::StrongFocus);
  visible_.fill(true);
  for (int tab = 0; tab < kTabs; ++tab) MeasureCaption(tab);
}

void GroupTabStrip::SetTabsPerRow(int tabs) {
  tabsPerRow_ = std::max(1, tabs);
  update();
}

void GroupTabStrip::SetTab(int tab) {
  if (tab < 0 || tab >= kTabs || tab == current_) return;
  const int previous = current_;
  current_ = tab;
  update();
  emit tabChanged(previous);
}

QString GroupTabStrip::TabTitle(int tab) const {
  return tab >= 0 && tab < kTabs ? titles_[static_cast<size_t>(tab)] : QString();
}

QString GroupTabStrip::TabCaption(int tab) const {
  return LiteralCaption(TabTitle(tab));
}

void GroupTabStrip::SetTabTitle(int tab, const QString& title) {
  if (tab < 0 || tab >= kTabs) return;
  titles_[static_cast<size_t>(tab)] = title;
  MeasureCaption(tab);
  update();
}

void GroupTabStrip::MeasureCaption(int tab) {
  // Only the readable beginning reaches the screen. Its width is a fraction
  // of a pixel that the elision compares unrounded: rounded down, a caption
  // that has room would end in "..." all the same.
  const qreal text = QFontMetricsF(font()).horizontalAdvance(ReadableBeginning(titles_[static_cast<size_t>(tab)]));
  captionWidths_[static_cast<size_t>(tab)] = static_cast<int>(std::ceil(text)) + kCaptionMargin;
}

void GroupTabStrip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    for (int tab = 0; tab < kTabs; ++tab) MeasureCaption(tab);
  }
  QWidget::changeEvent(event);
}

QStyleOptionTab GroupTabStrip::TabOption(int tab) const {
  QStyleOptionTab option;
  option.initFrom(this);
  option.rect = TabRect(tab);
  option.shape = QTabBar::RoundedNorth;
  option.text = TabCaption(tab);
  return option;
}

QString GroupTabStrip::ShownCaption(int tab) const {
  const QString title = TabTitle(tab);
  const QStyleOptionTab option = TabOption(tab);
  if (option.rect.isEmpty()) return QString();
  const int room = style()->subElementRect(QStyle::SE_TabBarTabText, &option, this).width();
  // Shortened before the '&'s are doubled, so that the cut never splits a
  // doubled one into an access key. Only the title's readable beginning is
  // measured: a title may be as long as a project text can be.
  return LiteralCaption(fontMetrics().elidedText(ReadableBeginning(title), Qt::ElideRight, std::max(0, room)));
}

QString GroupTabStrip::TabToolTip(int tab) const {
  if (!TabVisible(tab) || ShownCaption(tab) == TabCaption(tab)) return QString();
  return PlainToolTip(TabTitle(tab));
}

int GroupTabStrip::TabAt(const QPoint& point) const {
  for (int tab = 0; tab < kTabs; ++tab) {
    if (TabRect(tab).contains(point)) return tab;
  }
  return -1;
}

bool GroupTabStrip::TabVisible(int tab) const {
  return tab >= 0 && tab < kTabs && visible_[static_cast<size_t>(tab)];
}

void GroupTabStrip::SetTabVisible(int tab, bool visible) {
  if (tab < 0 || tab >= kTabs) return;
  visible_[static_cast<size_t>(tab)] = visible;
  update();
}

int GroupTabStrip::Slot(int tab) const {
  if (!TabVisible(tab)) return -1;
  return static_cast<int>(std::count(visible_.begin(), visible_.begin() + tab, true));
}

int GroupTabStrip::RowsShown() const {
  const int shown = static_cast<int>(std::count(visible_.begin(), visible_.end(), true));
  return shown == 0 ? 0 : (shown + tabsPerRow_ - 1) / tabsPerRow_;
}

int GroupTabStrip::RowHeight() const {
  return TwipsToPixels(RowsShown() > 1 ? kMultiRowHeight : kSingleRowHeight);
}

QRect GroupTabStrip::TabRect(int tab) const {
  const int slot = Slot(tab);
  if (slot < 0) return {};
  const int row = slot / tabsPerRow_;
  const int column = slot % tabsPerRow_;
  // The tabs of a row are as wide as their captions need, at least an equal
  // share of the strip; where the captions do not fit, equal shares whose
  // captions are shortened.
  QList<int> widths;
  int total = 0;
  for (int other = 0; other < kTabs; ++other) {
    const int otherSlot = Slot(other);
    if (otherSlot < 0 || otherSlot / tabsPerRow_ != row) continue;
    widths.append(std::max(width() / tabsPerRow_, captionWidths_[static_cast<size_t>(other)]));
    total += widths.back();
  }
  if (total > width()) widths.fill(width() / tabsPerRow_);
  int left = 0;
  for (int i = 0; i < column; ++i) left += widths[i];
  return QRect(left, row * RowHeight(), widths[column], RowHeight());
}

QSize GroupTabStrip::sizeHint() const {
  return TwipsToPixels(QSize(10200, 6240));
}

void GroupTabStrip::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  const int top = RowsShown() * RowHeight();
  frame.rect = QRect(0, top - 1, width(), height() - top + 1);
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
  for (int tab = 0; tab < kTabs; ++tab) {
    const QRect rect = TabRect(tab);
    if (rect.isEmpty()) continue;
    QStyleOptionTab option = TabOption(tab);
    option.text = ShownCaption(tab);
    option.state &= ~QStyle::State_HasFocus;
    if (tab == current_) {
      option.state |= QStyle::State_Selected;
      if (hasFocus()) option.state |= QStyle::State_HasFocus;
    }
    // A style may draw a selected tab's joint to the page well below the tab
    // (a tab bar widget of its own would clip it); here the page lies below,
    // so each tab is kept to its own rectangle, whose last line covers the
    // frame's top edge under the selected tab.
    painter.save();
    painter.setClipRect(rect);
    painter.drawControl(QStyle::CE_TabBarTab, option);
    painter.restore();
  }
}

void GroupTabStrip::mousePressEvent(QMouseEvent* event) {
  const int tab = TabAt(event->position().toPoint());
  if (tab < 0) {
    QWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  SetTab(tab);
}

bool GroupTabStrip::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const int tab = TabAt(help->pos());
  const QString tip = TabToolTip(tab);
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), tip, this, TabRect(tab));
  }
  return true;
}

int GroupTabStrip::Neighbour(int tab, int step) const {
  for (int next = tab + step; next >= 0 && next < kTabs; next += step) {
    if (TabVisible(next)) return next;
  }
  return tab;
}

void GroupTabStrip::keyPressEvent(QKeyEvent* event) {
  const auto key = static_cast<Qt::Key>(event->key());
  emit keyDown(key, event->modifiers());
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    SetTab(Neighbour(current_, key == Qt::Key_Left ? -1 : 1));
    return;
  }
  QWidget::keyPressEvent(event);
}
