// What the tabbed properties dialogs of a slave and of a module share around
// their pages: the tab control and its pages, the OK, Cancel and Help row
// below them, each change of page reported with the page that was left, the
// arrow keys that keep the focus on the tab bar, the tab stops of the page
// shown and the dialog's place over the calling view's window.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <initializer_list>

class QDialog;
class QPushButton;
class QTabWidget;
class QWidget;

class PropertyDialogFrame : public QObject {
 public:
  struct Page {
    const char* name;     // object name
    const char* caption;  // until the language document names it
  };

  // Makes the tab control of `dialog` (twips) with its pages.
  PropertyDialogFrame(QDialog& dialog, const char* tabName, const QRect& tabTwips, std::initializer_list<Page> pages);

  QTabWidget* Tabs() const { return tabs_; }
  QWidget* PageAt(int index) const { return pages_.value(index); }
  // The pages' captions from their language keys, in page order; a missing
  // key keeps the caption the page has.
  void CaptionPages(std::initializer_list<const char*> keys);

  // The OK, Cancel and Help buttons on the dialog's bottom line, OK at the
  // left. Made after the pages' controls: the tab order leads from the page
  // to the buttons.
  void MakeButtons(int cancelLeft, int helpLeft);
  QPushButton* Ok() const { return ok_; }
  QPushButton* Cancel() const { return cancel_; }
  QPushButton* Help() const { return help_; }

  // `click` hears of every change of page, with the page that was left.
  void OnPageChange(std::function<void(int previousPage)> click);

  // Only the buttons, the tab bar and the page's own stops take the focus
  // with the tab key; every other control takes it on a click.
  void SetTabStops(const QList<QWidget*>& pageStops);

  // Moves the dialog over `host`'s window (nothing without one).
  void PlaceOver(const QWidget* host);
  // Where the dialog goes (twips, screen): centred over the calling view's
  // window, not above the screen's top, kept 100 twips inside its right edge.
  static QPoint Placement(const QRect& hostTwips, const QSize& dialogTwips, int screenWidthTwips);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDialog& dialog_;
  QTabWidget* tabs_ = nullptr;
  QList<QWidget*> pages_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_ = nullptr;
  int currentPage_ = 0;
};
