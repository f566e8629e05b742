// Context help: a topic (context id) is one page of the help folder of the
// current language (<program folder>/Help/<language>/<id>.html, with
// index.html as the folder's contents). A page the language lacks is taken
// from the English pages; a topic without a page of its own opens the index.
// Pages are shown in the program's one help window.
#pragma once

#include <QString>

class QObject;
class QWidget;
class QTextBrowser;

namespace HelpService {

// The help folder of the English pages, the fallback of every language.
QString EnglishFolder();

// The page of a topic: the current language's page, else the English one,
// else the current language's index, else the English index; "" when the
// program ships no help at all.
QString PageFor(int contextId);

// Shows the topic's page in the help window (made on first use, then reused
// and brought to the front), asked for by a control of window `owner`. The
// help window belongs to the modal dialog that is open, or to `owner` where
// that works over a disabled window it belongs to; else it stands on its
// own. False when there is no page to show.
bool Show(QWidget* owner, int contextId);

// An open help window shows its page in the current language (after a
// language switch); the pages read before are left behind.
void FollowLanguage();

// The help window while it is open, else nullptr.
QTextBrowser* Browser();

// Closes the help window (the program's shut-down).
void CloseWindows();

// The topic of a window, control or menu entry, kept as its property
// "HelpContextID" (0 or none: no topic of its own).
inline constexpr char kHelpContextProperty[] = "HelpContextID";
void SetHelpContextID(QObject* object, int contextId);
// The topic of a widget: its own, else that of the nearest parent that has
// one, up to its window; 0 when none has.
int HelpContextIdOf(const QWidget* widget);
// F1 in the window opens the topic of the control that has the focus.
void InstallContextHelp(QWidget* window);

}  // namespace HelpService
