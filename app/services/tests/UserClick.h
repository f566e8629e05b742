// Mouse clicks as the user makes them: through the window, which hears of the
// press before the widget under it does, and Qt moves the focus on the way.
// A click handed to the widget directly skips the window's part.
#pragma once

#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

inline void ClickAsUser(QWidget* widget, QPoint at) {
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
}

// A click on the arrow at the far end of a scroll bar: one step on.
inline void ClickScrollBarArrow(QScrollBar* bar) {
  const QPoint end = bar->orientation() == Qt::Vertical ? QPoint(bar->width() / 2, bar->height() - 3)
                                                        : QPoint(bar->width() - 3, bar->height() / 2);
  ClickAsUser(bar, end);
}
