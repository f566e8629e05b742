// A read-only XML document with lookups by absolute element path. A key the
// document lacks gives no value at all, which callers tell apart from an
// element that exists with empty text.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace pugi {
class xml_document;
}

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Loads and parses the file; false when it is missing or not well-formed,
  // in which case the document stays empty and every lookup finds nothing.
  bool Load(const QString& path);
  bool LoadFromText(const QByteArray& text);
  void Release();
  bool IsLoaded() const { return loaded_; }

  // Why the last load failed, for the message that names the file.
  struct Failure {
    // The file could not be read: the system's reason (empty otherwise).
    QString readError;
    // The parser's status (pugi::xml_parse_status; 0 none) and where in the
    // text it stopped, counted from 1.
    int parseStatus = 0;
    qint64 line = 0;
    qint64 column = 0;
  };
  const Failure& LastFailure() const { return failure_; }
  // The failure of a parse of `text` that stopped at byte `offset` with
  // `status`.
  static Failure ParseFailure(const QByteArray& text, int status, std::ptrdiff_t offset);

  // The text content of the first element (in document order) at the
  // absolute path, such as "/TRELLAN/MENU/STANDARD/DLLName".
  std::optional<QString> Text(const QString& path) const;

 private:
  std::unique_ptr<pugi::xml_document> doc_;
  bool loaded_ = false;
  Failure failure_;
};
