// Every language key the program asks for is in both language documents: a
// missing key shows an empty message box (or keeps a design caption), which
// the user cannot act on. The keys are collected from the program's sources.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct LanguageKeys {
  QSet<QString> all;     // every element path below the root, "/Error/ErrorGeneral"
  QSet<QString> groups;  // the first-level elements that hold further keys, "Error"
};

LanguageKeys ReadKeys(const QString& path) {
  LanguageKeys keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return keys;
  QXmlStreamReader xml(&file);
  QStringList stack;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      stack.append(xml.name().toString());
      if (stack.size() > 1) keys.all.insert(QLatin1Char('/') + stack.mid(1).join(QLatin1Char('/')));
      if (stack.size() == 3) keys.groups.insert(stack[1]);
    } else if (xml.isEndElement()) {
      stack.removeLast();
    }
  }
  return xml.hasError() ? LanguageKeys{} : keys;
}

// Language keys named in the sources of app/: a key literal below a key group
// of the documents ("/Error/…", "/MasterProperty/…"), or any key literal
// handed straight to a language lookup or caption helper ("/CmdOk").
QMap<QString, QString> KeysInSources(const QString& appDir, const QSet<QString>& groups) {
  // A literal that a number or text is added to is the start of a key, not
  // a key ("/HW_Error/Err" + code).
  static const QRegularExpression literal(
      QStringLiteral(R"re("(/[A-Za-z][A-Za-z0-9_]*(?:/[A-Za-z0-9_]+)*)"(?!\)?\s*\+))re"));
  static const QRegularExpression lookup(QStringLiteral(
      R"re(\b(?:Lng|LngText|Caption|SetCaption|Keep)\((?:[A-Za-z_][A-Za-z0-9_>.\-]*(?:\[[^\]]*\])?,\s*)?(?:QStringLiteral\()?"(/[A-Za-z][A-Za-z0-9_]*)")re"));
  QMap<QString, QString> keys;  // key -> a file naming it
  QDirIterator it(appDir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.contains(QLatin1String("/tests/"))) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (auto m = literal.globalMatch(text); m.hasNext();) {
      const QString key = m.next().captured(1);
      const QString first = key.section(QLatin1Char('/'), 1, 1);
      if (key.count(QLatin1Char('/')) >= 2 && groups.contains(first)) keys.insert(key, path);
    }
    for (auto m = lookup.globalMatch(text); m.hasNext();) keys.insert(m.next().captured(1), path);
  }
  return keys;
}

}  // namespace

class TestLanguageKeys : public QObject {
  Q_OBJECT

 private slots:
  void everyKeyInBothDocuments() {
    const QString root = QStringLiteral(TRELLAN_SOURCE_DIR);
    const LanguageKeys english = ReadKeys(root + QStringLiteral("/data/XML/Language/English.xml"));
    const LanguageKeys german = ReadKeys(root + QStringLiteral("/data/XML/Language/German.xml"));
    QVERIFY(english.all.size() > 100);
    QVERIFY(german.all.size() > 100);
    const QMap<QString, QString> used = KeysInSources(root + QStringLiteral("/app"), english.groups + german.groups);
    // The collection finds the keys of the common buttons and of the dialogs.
    QVERIFY(used.contains(QStringLiteral("/CmdOk")));
    QVERIFY(used.contains(QStringLiteral("/Error/ErrorOutOfRange")));
    QStringList missing;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
      if (!english.all.contains(it.key())) missing << QStringLiteral("English %1 (%2)").arg(it.key(), it.value());
      if (!german.all.contains(it.key())) missing << QStringLiteral("German %1 (%2)").arg(it.key(), it.value());
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
  }

  // A text found in one language is found in the other.
  void documentsHoldTheSameKeys() {
    const QString root = QStringLiteral(TRELLAN_SOURCE_DIR);
    const LanguageKeys english = ReadKeys(root + QStringLiteral("/data/XML/Language/English.xml"));
    const LanguageKeys german = ReadKeys(root + QStringLiteral("/data/XML/Language/German.xml"));
    QStringList onlyOne;
    for (const QString& key : english.all - german.all) onlyOne << QStringLiteral("English only: ") + key;
    for (const QString& key : german.all - english.all) onlyOne << QStringLiteral("German only: ") + key;
    QVERIFY2(onlyOne.isEmpty(), qPrintable(onlyOne.join(QLatin1Char('\n'))));
  }
};

QTEST_GUILESS_MAIN(TestLanguageKeys)
#include "test_languagekeys.moc"
