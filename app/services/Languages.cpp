/*
 * Finds the language documents of a folder, offers them in the windows' menus and switches the
 * running program between them. GetNumberOfLanguages fills the table that SetLanguageToMenu and
 * SwitchLanguage read by entry number, so it has to run first. SwitchLanguage loads the chosen
 * document, records it and hands over to Change_Actual_Language, which renews check marks,
 * captions and the help folder. The current entry, the help folder, the Qt translator and the
 * batch state are function-local statics that last between calls. While a LanguageSwitchBatch
 * lives, the walk over all windows waits for its end.
 */
#include "services/Languages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <memory>

#include "services/AppGlobals.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

QString& HelpFolder() {
  static QString folder;
  return folder;
}

QPointer<QTranslator>& QtTranslator() {
  static QPointer<QTranslator> translator;
  return translator;
}

}  // namespace

bool UseQtTranslations(const QString& language) {
  if (QCoreApplication::instance() == nullptr) return false;
  // The old translator goes before anything is loaded, so a language Qt lacks ends in English and
  // not in the language before. The QPointer is null once the application, its parent, has deleted
  // the translator.
  if (QtTranslator() != nullptr) {
    QCoreApplication::removeTranslator(QtTranslator());
    delete QtTranslator();
  }
  if (language.isEmpty()) return false;
  // Beside the program first (an installation may bring its own), then where
  // Qt keeps them (the system's translations package).
  const QStringList folders = {ProgramFolder() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  for (const QString& folder : folders) {
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) continue;
    QCoreApplication::installTranslator(translator.get());
    // From here the application owns the translator as its parent; one that loaded nothing is
    // deleted by the unique_ptr on return.
    QtTranslator() = translator.release();
    return true;
  }
  // Without them the standard buttons keep Qt's English: nothing else
  // depends on them.
  return false;
}

LanguageTable& LanguageList() {
  static LanguageTable table;
  return table;
}

int16_t& ActualLanguage() {
  static int16_t current = 0;
  return current;
}

int16_t GetNumberOfLanguages(const QString& folder) {
  const QDir dir(folder);
  if (!dir.exists()) return 0;
  // Linux gives no listing order; by name the offer is the same on every
  // start. The pattern matches without regard to letter case, as the design's.
  const QFileInfoList matching = dir.entryInfoList(
      {QStringLiteral("*.xml")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  int16_t count = 0;
  for (const QFileInfo& info : matching) {
    // AllEntries lists folders too, so one named like "old.xml" has to be skipped here.
    if (info.isDir()) continue;
    ++count;
    const QString path = folder + QLatin1Char('/') + info.fileName();
    XmlDocument doc;
    if (!doc.Load(path)) {
      MsgBox(QStringLiteral("3: ") + XmlLoadFailureMessage(path, doc), MsgCritical);
      return 0;
    }
    // Documents past the tenth are still loaded and counted but not stored: twelve files answer 12
    // while the table holds the first ten.
    if (count <= kLanguageEntries) {
      LanguageEntry& entry = LanguageList()[static_cast<size_t>(count - 1)];
      // Without a menu text the entry keeps the one it had; in a fresh table that is empty, and
      // SetLanguageToMenu hides the entry.
      if (const auto text = doc.Text(QStringLiteral("/TRELLAN/LanguageMenu"))) entry.MenuText = *text;
      entry.FileName = info.fileName();
    }
    QCoreApplication::processEvents();
  }
  return count;
}

void SetLanguageToMenu(LanguageMenuHost& window) {
  for (int n = 1; n <= kLanguageEntries; ++n) {
    QAction* entry = window.LanguageMenuEntry(n);
    if (entry == nullptr) continue;
    const QString& text = LanguageList()[static_cast<size_t>(n - 1)].MenuText;
    if (!text.isEmpty()) {
      entry->setText(QStringLiteral("&") + LiteralCaption(text));
      entry->setVisible(true);
    } else {
      entry->setVisible(false);
    }
  }
}

void SwitchLanguage(LanguageMenuHost& window, int n) {
  if (n < 1 || n > kLanguageEntries) return;
  if (QAction* entry = window.LanguageMenuEntry(n); entry != nullptr && entry->isChecked()) return;
  const QString& fileName = LanguageList()[static_cast<size_t>(n - 1)].FileName;
  // Cuts the four characters of ".xml": "English.xml" becomes "English". An unfilled entry has an
  // empty file name and gives an empty name.
  const QString name = fileName.size() < 4 ? QString() : fileName.left(fileName.size() - 4);

  AppGlobals& g = Globals();
  const QString previous = g.LanguageName;
  // SetTrellanXmlLng takes no argument, so the name has to stand in the globals before the call;
  // the way back below restores it first for the same reason.
  g.LanguageName = name;
  CloseTrellanXmlLng();
  if (!SetTrellanXmlLng()) {
    // The load message has been shown; the program stays in the language it
    // had, and the stored choice is not changed to a document that fails.
    g.LanguageName = previous;
    if (!previous.isEmpty()) SetTrellanXmlLng();
    return;
  }
  WriteRegistryKey(QStringLiteral("LanguageSetting"), name, RegText);
  // Has to follow the load, as Lng reads the new document. A document without this text gives an
  // empty code, which only removes the old translator.
  UseQtTranslations(Lng(QStringLiteral("/QtLanguage")).value_or(QString()));
  // Set before the windows are renewed, because RenewWindow takes the check mark from it.
  ActualLanguage() = static_cast<int16_t>(n);
  Change_Actual_Language(window);
}

namespace {

// scopes counts the living LanguageSwitchBatch objects, so they may nest; walkPending notes that a
// change came meanwhile, so a batch without one causes no walk.
struct LanguageBatchState {
  int scopes = 0;
  bool walkPending = false;
};

LanguageBatchState& LanguageBatch() {
  static LanguageBatchState state;
  return state;
}

// The marks of the language menu and the captions of one window.
void RenewWindow(LanguageMenuHost& host) {
  for (int n = 1; n <= kLanguageEntries; ++n) {
    if (QAction* entry = host.LanguageMenuEntry(n)) entry->setChecked(false);
  }
  const int current = ActualLanguage();
  if (current >= 1 && current <= kLanguageEntries) {
    if (QAction* entry = host.LanguageMenuEntry(current)) entry->setChecked(true);
  }
  host.FillMenu(Globals().LanguageName);
}

// The folder of the current language counts only when its index.html is found; the English one is
// taken otherwise, also for an empty language name.
void ChooseHelpFolder() {
  const QString help = ProgramFolder() + QStringLiteral("/Help/") + Globals().LanguageName;
  if (!Globals().LanguageName.isEmpty() && TestPicturePath(help + QStringLiteral("/index.html")))
    HelpFolder() = help;
  else
    HelpFolder() = ProgramFolder() + QStringLiteral("/Help/English");
}

// The window pointers are taken once and used in both loops, so no window may be destroyed by
// FillMenu or LanguageTextsRenewed. The help folder is chosen before FollowLanguage runs, so
// CurrentHelpFolder already answers for the new language by then.
void RenewAllWindows() {
  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  QList<LanguageMenuHost*> switched;
  for (qsizetype i = windows.size() - 1; i >= 0; --i) {
    auto* host = dynamic_cast<LanguageMenuHost*>(windows[i]);
    if (host == nullptr || !host->TakesLanguageSwitch()) continue;
    switched.append(host);
    RenewWindow(*host);
  }
  for (LanguageMenuHost* host : switched) host->LanguageTextsRenewed();
  ChooseHelpFolder();
  HelpService::FollowLanguage();
}

}  // namespace

void Change_Actual_Language(LanguageMenuHost& window) {
  LanguageBatchState& batch = LanguageBatch();
  if (batch.scopes == 0) {
    RenewAllWindows();
    return;
  }
  // The new window now; the others, already in this language, once at the end.
  batch.walkPending = true;
  // The walk is noted before this test, so a window that is not ready yet still gets its turn when
  // the batch ends.
  if (!window.TakesLanguageSwitch()) return;
  RenewWindow(window);
  window.LanguageTextsRenewed();
  ChooseHelpFolder();
}

LanguageSwitchBatch::LanguageSwitchBatch() {
  ++LanguageBatch().scopes;
}

LanguageSwitchBatch::~LanguageSwitchBatch() {
  LanguageBatchState& batch = LanguageBatch();
  // Only the outermost batch walks: with two nested, the inner end leaves scopes at 1 and returns.
  if (--batch.scopes > 0 || !batch.walkPending) return;
  batch.walkPending = false;
  RenewAllWindows();
}

QString CurrentHelpFolder() {
  return HelpFolder();
}

// The Qt translator and the batch state stay as they are.
void ResetLanguagesForTests() {
  LanguageList() = LanguageTable{};
  ActualLanguage() = 0;
  HelpFolder().clear();
}
