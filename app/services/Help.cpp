#include "services/Help.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "services/AppGlobals.h"
#include "services/Languages.h"
#include "services/Pictures.h"
#include "services/WindowHelpers.h"

namespace {

// The help window: the page, and buttons to go back, forward and to the
// contents. The buttons carry the style's pictures only, so the window needs
// no texts of its own.
class HelpWindow : public QWidget {
 public:
  HelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Pages link to each other; nothing outside the help folder is opened.
    browser->setOpenExternalLinks(false);
    auto button = [&](QStyle::StandardPixmap picture, const char* name) {
      auto* b = new QToolButton(this);
      b->setObjectName(QLatin1String(name));
      b->setIcon(style()->standardIcon(picture));
      bar->addWidget(b);
      return b;
    };
    QToolButton* back = button(QStyle::SP_ArrowBack, "cmdBack");
    QToolButton* forward = button(QStyle::SP_ArrowForward, "cmdForward");
    QToolButton* contents = button(QStyle::SP_DirHomeIcon, "cmdContents");
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(browser);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(contents, &QToolButton::clicked, this, [this] {
      const QString index = HelpService::PageFor(0);
      if (!index.isEmpty()) browser->setSource(QUrl::fromLocalFile(index));
    });
    connect(browser, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
    resize(720, 560);
  }

  void UpdateTitle() {
    const QString title = browser->documentTitle();
    const QString app = Globals().AppTitle.trimmed();
    setWindowTitle(title.isEmpty() ? app : (app.isEmpty() ? title : app + QStringLiteral(" - ") + title));
  }

  QTextBrowser* browser = nullptr;
};

QPointer<HelpWindow>& Window() {
  static QPointer<HelpWindow> window;
  return window;
}

// The window the help window belongs to while it shows a page asked for by
// `asker`: none, as a rule. A modal dialog blocks every window outside it;
// the help it asks for belongs to it, so that the page can be read and
// scrolled meanwhile. A window that works over a disabled window it belongs
// to (the scan window over the main window) takes the help it asks for the
// same way: it stays above both and comes back with them, where a help
// window of its own would go behind the main window at a click there.
QWidget* HelpOwner(const QWidget* asker, const QWidget* help) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != help) return modal;
  QWidget* window = asker != nullptr ? asker->window() : nullptr;
  if (window == nullptr || window == help || !window->isEnabled()) return nullptr;
  const QWidget* over = window->parentWidget();
  return over != nullptr && !over->isEnabled() ? window : nullptr;
}

}  // namespace

namespace HelpService {

QString EnglishFolder() {
  return ProgramFolder() + QStringLiteral("/Help/English");
}

QString PageFor(int contextId) {
  QString current = CurrentHelpFolder();
  if (current.isEmpty()) current = EnglishFolder();
  const QString english = EnglishFolder();
  QStringList candidates;
  if (contextId > 0) {
    const QString page = QStringLiteral("/%1.html").arg(contextId);
    candidates << current + page << english + page;
  }
  candidates << current + QStringLiteral("/index.html") << english + QStringLiteral("/index.html");
  for (const QString& candidate : candidates)
    if (TestPicturePath(candidate)) return candidate;
  return {};
}

bool Show(QWidget* owner, int contextId) {
  const QString page = PageFor(contextId);
  if (page.isEmpty()) return false;
  QPointer<HelpWindow>& window = Window();
  // The help window stands on its own: it stays open beside the program's
  // windows and is closed by the program's shut-down.
  if (window.isNull()) window = new HelpWindow;
  QWidget* belongsTo = HelpOwner(owner, window);
  // Owned, it is a dialog to the window system, which alone keeps a window
  // above its owner; on its own, a window like any other. Either way it is
  // sized, minimised and maximised as a window of its own.
  const Qt::WindowType type = belongsTo != nullptr ? Qt::Dialog : Qt::Window;
  if (window->parentWidget() != belongsTo || window->windowType() != type)
    window->setParent(belongsTo, type | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                     Qt::WindowCloseButtonHint);
  window->browser->setSource(QUrl::fromLocalFile(page));
  window->UpdateTitle();
  if (!window->isVisible()) FitToAvailableScreen(window, window->size());
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

void FollowLanguage() {
  QPointer<HelpWindow>& window = Window();
  if (window.isNull()) return;
  const QUrl shown = window->browser->source();
  const QString name = QFileInfo(shown.toLocalFile()).fileName();
  QString page;
  for (const QString& folder : {CurrentHelpFolder(), EnglishFolder()}) {
    if (!folder.isEmpty() && !name.isEmpty() && TestPicturePath(folder + QLatin1Char('/') + name)) {
      page = folder + QLatin1Char('/') + name;
      break;
    }
  }
  if (page.isEmpty()) page = PageFor(0);
  if (page.isEmpty()) return;
  const QUrl url = QUrl::fromLocalFile(page);
  // The page keeps its anchor and, as far as it goes, its scroll position.
  QUrl target = url;
  target.setFragment(shown.fragment());
  const int scrolled = window->browser->verticalScrollBar()->value();
  window->browser->setSource(target);
  window->browser->clearHistory();
  window->browser->verticalScrollBar()->setValue(scrolled);
  window->UpdateTitle();
}

QTextBrowser* Browser() {
  return Window().isNull() ? nullptr : Window()->browser;
}

void CloseWindows() {
  if (!Window().isNull()) Window()->close();
}

void SetHelpContextID(QObject* object, int contextId) {
  if (object != nullptr) object->setProperty(kHelpContextProperty, contextId);
}

int HelpContextIdOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
    const int id = w->property(kHelpContextProperty).toInt();
    if (id != 0) return id;
  }
  return 0;
}

void InstallContextHelp(QWidget* window) {
  if (window == nullptr) return;
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
  f1->setObjectName(QStringLiteral("ContextHelp"));
  f1->setContext(Qt::WindowShortcut);
  QObject::connect(f1, &QShortcut::activated, window, [window] {
    QWidget* focus = window->focusWidget();
    Show(window, HelpContextIdOf(focus != nullptr ? focus : window));
  });
}

}  // namespace HelpService
