/*
 * Builds the common frame of a tabbed properties dialog and steers focus and page changes in it.
 * The constructor makes the tabs, MakeButtons adds the button row, and SetTabStops needs both
 * because it uses the three buttons and the tab bar. OnPageChange keeps the current page in
 * currentPage_, so that a change can be reported with the page that was left.
 */
#include "dialogs/PropertyDialogFrame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "dialogs/DialogControls.h"
#include "services/Conversions.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

PropertyDialogFrame::PropertyDialogFrame(QDialog& dialog, const char* tabName, const QRect& tabTwips,
                                         std::initializer_list<Page> pages)
    : dialog_(dialog) {
  tabs_ = MakeControl<QTabWidget>(&dialog, tabName, tabTwips);
  for (const Page& page : pages) {
    // Made without a parent: addTab hands the page to the tab control, which then owns it.
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(page.name));
    tabs_->addTab(widget, QString::fromLatin1(page.caption));
    pages_ << widget;
  }
  TurnPagesWithCtrlTab(&dialog, tabs_);
  TabsTakeFocusOnClick(tabs_->tabBar());
}

void PropertyDialogFrame::CaptionPages(std::initializer_list<const char*> keys) {
  int page = 0;
  for (const char* key : keys) {
    if (const auto text = Lng(QString::fromLatin1(key))) tabs_->setTabText(page, *text);
    // Counted for a missing text too, so that the later captions stay with their own pages.
    ++page;
  }
}

void PropertyDialogFrame::MakeButtons(int cancelLeft, int helpLeft) {
  ok_ = MakeControl<QPushButton>(&dialog_, "cmdOK", QRect(120, 5460, 1095, 375));
  ok_->setText(QStringLiteral("OK"));
  cancel_ = MakeControl<QPushButton>(&dialog_, "cmdCancel", QRect(cancelLeft, 5460, 1095, 375));
  cancel_->setText(QStringLiteral("Cancel"));
  help_ = MakeControl<QPushButton>(&dialog_, "cmdHelp", QRect(helpLeft, 5460, 1095, 375));
  help_->setText(QStringLiteral("Help"));
  // Qt makes push buttons in a dialog auto-default, and Enter would then press one of them.
  for (QPushButton* b : {ok_, cancel_, help_}) b->setAutoDefault(false);
}

// Qt's signal names just the new page. Going from page 0 to 2 and then to 1 reports 0, then 2.
// Call this once: a second callback would find currentPage_ already moved on.
void PropertyDialogFrame::OnPageChange(std::function<void(int previousPage)> click) {
  connect(tabs_, &QTabWidget::currentChanged, this, [this, click = std::move(click)](int) {
    const int previous = currentPage_;
    currentPage_ = tabs_->currentIndex();
    click(previous);
  });
  tabs_->tabBar()->installEventFilter(this);
}

void PropertyDialogFrame::SetTabStops(const QList<QWidget*>& pageStops) {
  // Every tab stop is withdrawn first, the buttons' included; the loops below give back the wanted
  // ones, so a new call replaces the stops of the last.
  for (QWidget* w : dialog_.findChildren<QWidget*>()) {
    if (w->focusPolicy() & Qt::TabFocus) w->setFocusPolicy(Qt::ClickFocus);
  }
  for (QWidget* w : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(help_),
                     static_cast<QWidget*>(tabs_->tabBar())})
    w->setFocusPolicy(Qt::StrongFocus);
  for (QWidget* w : pageStops) w->setFocusPolicy(Qt::StrongFocus);
}

void PropertyDialogFrame::PlaceOver(const QWidget* host) {
  if (host == nullptr) return;
  const QRect frame(host->mapToGlobal(QPoint(0, 0)), host->size());
  const QRect hostTwips(PixelsToTwips(frame.left()), PixelsToTwips(frame.top()), PixelsToTwips(frame.width()),
                        PixelsToTwips(frame.height()));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the width is so large that the right edge does not count.
  const int screenWidth = screen ? PixelsToTwips(screen->size().width()) : 1 << 20;
  const QRect own = dialog_.frameGeometry();
  dialog_.move(
      TwipsToPixels(Placement(hostTwips, QSize(PixelsToTwips(own.width()), PixelsToTwips(own.height())), screenWidth)));
}

QPoint PropertyDialogFrame::Placement(const QRect& host, const QSize& dialog, int screenWidth) {
  int top = host.top() + host.height() / 2 - dialog.height() / 2;
  if (top < 0) top = 0;
  int left = host.left() + host.width() / 2 - dialog.width() / 2;
  if (left + dialog.width() > screenWidth) left = screenWidth - dialog.width() - 100;
  return {left, top};
}

bool PropertyDialogFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_->tabBar() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) tabs_->tabBar()->setFocus();
  }
  // The key is not consumed, so the tab bar still gets it.
  return QObject::eventFilter(watched, event);
}
