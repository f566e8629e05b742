// A program folder of the test's own, with the documents a test writes into it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "services/AppGlobals.h"
#include "services/TrellanXml.h"

class TestFolder {
 public:
  TestFolder() {
    ResetGlobalsForTests();
    SettingsDoc().Release();
    LanguageDoc().Release();
    Globals().ProgramFolderOverride = dir_.path();
    Globals().XmlRoot = QStringLiteral("/TRELLAN");
  }
  ~TestFolder() {
    SettingsDoc().Release();
    LanguageDoc().Release();
    ResetGlobalsForTests();
  }

  QString Path() const { return dir_.path(); }

  void Write(const QString& relative, const QByteArray& content) const {
    const QString path = dir_.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content);
  }

  // A settings document with the given elements below MENU/STANDARD.
  void WriteSettings(const QByteArray& standard, const QByteArray& root = {}) const {
    Write(QStringLiteral("XML/Trellan.xml"), "<?xml version=\"1.0\"?>\n<TRELLAN><MENU><STANDARD>" + standard +
                                                 "</STANDARD></MENU>" + root + "</TRELLAN>\n");
  }

  void WriteLanguage(const QString& name, const QByteArray& body) const {
    Write(QStringLiteral("XML/Language/") + name + QStringLiteral(".xml"),
          "<?xml version=\"1.0\"?>\n<TRELLAN>" + body + "</TRELLAN>\n");
  }

 private:
  QTemporaryDir dir_;
};

// The program folder of the build, where the shipped data lies.
inline QString BuiltProgramFolder() {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_BIN_DIR"));
}

// Copies a folder with everything below it (a test's program folder is
// filled from the build's).
inline void CopyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QString target = to + it.filePath().mid(from.size());
    if (it.fileInfo().isDir())
      QDir().mkpath(target);
    else
      QFile::copy(it.filePath(), target);
  }
}
