/*
 * Parses XML with pugixml and answers element paths with text. Load reads the file and hands its
 * bytes to LoadFromText; both first call Release, so a failed load leaves neither the old tree nor
 * an old failure. Text works only after a successful load and passes just plain paths to XPath.
 */
#include "services/XmlDocument.h"

#include <QFile>

#include <algorithm>

#include <pugixml.hpp>

namespace {

// Text content as a DOM gives it: the character data of the element and of
// everything below it, in document order.
void AppendText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      // Recursing in place keeps the order: <a>x<b>y</b>z</a> gives "xyz".
      AppendText(child, out);
    }
  }
}

bool IsPlainPath(const QString& path) {
  // Keys are absolute element paths without predicates or functions; anything
  // else is not a key of ours and selects nothing.
  if (!path.startsWith(QLatin1Char('/')) || path.size() < 2) return false;
  for (const QChar c : path) {
    if (!(c.isLetterOrNumber() || c == QLatin1Char('/') || c == QLatin1Char('_') || c == QLatin1Char('-') ||
          c == QLatin1Char('.')))
      return false;
  }
  return !path.contains(QLatin1String("//")) && !path.endsWith(QLatin1Char('/'));
}

}  // namespace

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::Load(const QString& path) {
  Release();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failure_.readError = file.errorString();
    return false;
  }
  const QByteArray text = file.readAll();
  // readAll returns what it got before an error, so without this check a truncated text would be
  // parsed.
  if (file.error() != QFileDevice::NoError) {
    failure_.readError = file.errorString();
    return false;
  }
  return LoadFromText(text);
}

bool XmlDocument::LoadFromText(const QByteArray& text) {
  Release();
  const pugi::xml_parse_result result = doc_->load_buffer(text.constData(), static_cast<size_t>(text.size()),
                                                          pugi::parse_default | pugi::parse_declaration);
  loaded_ = static_cast<bool>(result) && doc_->document_element();
  if (loaded_) return true;
  // pugixml keeps the part parsed before an error; this drops it.
  doc_->reset();
  failure_ = ParseFailure(text, result ? pugi::status_no_document_element : result.status, result.offset);
  return false;
}

XmlDocument::Failure XmlDocument::ParseFailure(const QByteArray& text, int status, std::ptrdiff_t offset) {
  Failure failure;
  failure.parseStatus = status;
  // The parser names the byte where it stopped; the user looks for a line.
  const auto at = static_cast<qsizetype>(std::clamp<std::ptrdiff_t>(offset, 0, text.size()));
  const qsizetype lineStart = at > 0 ? text.lastIndexOf('\n', at - 1) + 1 : 0;
  failure.line = text.left(at).count('\n') + 1;
  // Decoding first makes the column count UTF-16 units, not bytes: a two-byte "é" advances it by
  // one.
  failure.column = QString::fromUtf8(text.mid(lineStart, at - lineStart)).size() + 1;
  return failure;
}

void XmlDocument::Release() {
  doc_->reset();
  loaded_ = false;
  failure_ = Failure();
}

std::optional<QString> XmlDocument::Text(const QString& path) const {
  if (!loaded_ || !IsPlainPath(path)) return std::nullopt;
  const QByteArray query = path.toUtf8();
  pugi::xpath_node found;
  // A path can pass IsPlainPath and still be invalid XPath, such as "/1", which makes pugixml
  // throw.
  try {
    found = doc_->select_node(query.constData());
  } catch (const pugi::xpath_exception&) {
    return std::nullopt;
  }
  const pugi::xml_node node = found.node();
  // "/." is plain too but selects the document node, which is no element.
  if (!node || node.type() != pugi::node_element) return std::nullopt;
  std::string text;
  AppendText(node, text);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
