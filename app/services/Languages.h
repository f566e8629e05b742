// The selectable user-interface languages: the list of language documents in
// the program's language folder, the language entries of a window's menu and
// the switch of the language across every open window that has such a menu.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class QAction;

// One offered language: the menu text of its document ("/TRELLAN/LanguageMenu")
// and the document's file name ("English.xml").
struct LanguageEntry {
  QString MenuText;
  QString FileName;
};
inline constexpr int kLanguageEntries = 10;
using LanguageTable = std::array<LanguageEntry, kLanguageEntries>;
// Entry n of the list is LanguageList()[n - 1].
LanguageTable& LanguageList();

// A window with the ten language entries in its menu (the main window and
// every bus view). The language switch reaches them through this.
class LanguageMenuHost {
 public:
  virtual ~LanguageMenuHost() = default;
  // Entry n (1 to 10) of the window's language menu; nullptr when it lacks one.
  virtual QAction* LanguageMenuEntry(int n) = 0;
  // Re-reads every caption of the window from the current language document.
  virtual bool FillMenu(const QString& language) = 0;
  // False while the window has not been given its own caption yet (a bus view
  // being set up); such a window is left alone by the switch.
  virtual bool TakesLanguageSwitch() const { return true; }
  // Called once every window has its new captions: a window shows here anew
  // the texts it builds from another window's captions, which may be filled
  // after its own.
  virtual void LanguageTextsRenewed() {}
};

// Number 1 to 10 of the current language entry; 0 before the first choice.
int16_t& ActualLanguage();

// Lists the language documents of the folder (sorted by name), fills the
// list and answers how many documents were found; 0 when the folder cannot be
// listed or a document cannot be loaded (that one is named in a message).
int16_t GetNumberOfLanguages(const QString& folder);

// Captions and shows the window's ten entries from the list.
void SetLanguageToMenu(LanguageMenuHost& window);

// The switch to entry n made in window W: stores the choice, loads the
// document and brings every window in line. Nothing happens when the entry
// is already checked. A document that cannot be loaded keeps the previous
// language and leaves the stored choice unchanged.
void SwitchLanguage(LanguageMenuHost& window, int n);

// Check marks, captions and help file of every open window for the current
// language; windows are walked from the last loaded to the first.
void Change_Actual_Language(LanguageMenuHost& window);

// While one lives, Change_Actual_Language renews the window it is given at
// once and every window once more when the last one ends: a project load
// makes a bus view per master system, each of which would otherwise renew
// all windows loaded before it.
class LanguageSwitchBatch {
 public:
  LanguageSwitchBatch();
  ~LanguageSwitchBatch();
  LanguageSwitchBatch(const LanguageSwitchBatch&) = delete;
  LanguageSwitchBatch& operator=(const LanguageSwitchBatch&) = delete;
};

// Qt's own texts (the standard buttons and dialogs) in `language` (a code
// such as "de", the language document's "/QtLanguage"), in place of those of
// the language before. False when Qt has none for it (or the system lacks
// them): Qt's English texts then stay.
bool UseQtTranslations(const QString& language);

// The help pages of the current language: <program folder>/Help/<language>,
// else the English pages.
QString CurrentHelpFolder();

// Tests: empties the list and the current choice.
void ResetLanguagesForTests();
