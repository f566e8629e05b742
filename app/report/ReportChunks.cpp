#include "report/ReportChunks.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <limits>
#include <vector>

#include "report/ProjectFileReader.h"

namespace ReportChunks {

namespace {

// Cells per row of a borderless table: the index of slaves has one row of a
// cell per slave, which no page is wide enough for.
constexpr int kIndexCellsPerRow = 4;
// A table that runs on longer than this many pieces' worth of text is cut
// between its rows.
constexpr qsizetype kMostTimesTarget = 4;

bool Is(QStringView name, QStringView tag) {
  return name.compare(tag, Qt::CaseInsensitive) == 0;
}

bool IsFormatting(QStringView name) {
  for (QStringView tag : {u"CENTER", u"FONT", u"B", u"I", u"U", u"STRONG", u"EM"}) {
    if (Is(name, tag)) return true;
  }
  return false;
}

// An element as the document layout sees it: closing a table ends what was
// opened inside it.
struct OpenTag {
  QString name;
  int tableDepth = 0;
  // A FONT tag's attributes; empty when it does not set them.
  QString size, color, face;
};

struct OpenTable {
  bool borderless = false;
  int cellsInRow = 0;
  // The table's own tags, to open it again in the next piece when it is cut
  // between two of its rows.
  QString openTag;
  bool body = false;
  // Rows of the table in the piece being filled.
  int rowsInPiece = 0;
};

// The attributes of a tag's text ("<FONT size=5 color=#336699>"), names in
// upper case.
QHash<QString, QString> AttributesOf(QStringView tag) {
  static const QRegularExpression pattern(QStringLiteral("\\s(\\w+)\\s*=\\s*('[^']*'|\"[^\"]*\"|[^\\s>]+)"));
  QHash<QString, QString> attributes;
  for (QRegularExpressionMatchIterator it = pattern.globalMatch(tag.toString()); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    attributes.insert(match.captured(1).toUpper(), match.captured(2));
  }
  return attributes;
}

// The formatting open at a place, as a few tags: one CENTER, one FONT with
// the innermost size, colour and face, one of each style tag.
QString Context(const std::vector<OpenTag>& open, int tableDepth = std::numeric_limits<int>::max()) {
  bool center = false;
  QString size, color, face;
  QStringList styles;
  for (const OpenTag& tag : open) {
    if (tag.tableDepth > tableDepth) continue;
    if (Is(tag.name, u"CENTER")) {
      center = true;
    } else if (Is(tag.name, u"FONT")) {
      if (!tag.size.isEmpty()) size = tag.size;
      if (!tag.color.isEmpty()) color = tag.color;
      if (!tag.face.isEmpty()) face = tag.face;
    } else if (!styles.contains(tag.name, Qt::CaseInsensitive)) {
      styles.append(tag.name);
    }
  }
  QString context = center ? QStringLiteral("<CENTER>") : QString();
  if (!size.isEmpty() || !color.isEmpty() || !face.isEmpty()) {
    context += QStringLiteral("<FONT");
    if (!size.isEmpty()) context += QStringLiteral(" size=") + size;
    if (!color.isEmpty()) context += QStringLiteral(" color=") + color;
    if (!face.isEmpty()) context += QStringLiteral(" face=") + face;
    context += QLatin1Char('>');
  }
  for (const QString& style : styles) context += QLatin1Char('<') + style + QLatin1Char('>');
  return context;
}

void Close(std::vector<OpenTag>& open, QStringView name, int tableDepth) {
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (!Is(it->name, name)) continue;
    // A close tag in a table cell that matches nothing inside the cell is
    // left alone; the report has none.
    if (it->tableDepth == tableDepth) open.erase(std::next(it).base(), open.end());
    return;
  }
}

class Splitter {
 public:
  Splitter(const QString& html, qsizetype target, const std::atomic<bool>* cancelled)
      : html_(html), target_(target), most_(target * kMostTimesTarget), cancelled_(cancelled) {}

  QStringList Run() {
    qsizetype at = 0;
    while ((at = html_.indexOf(QLatin1Char('<'), at)) >= 0) {
      if (cancelled_ != nullptr && cancelled_->load(std::memory_order_relaxed)) return {};
      const qsizetype end = html_.indexOf(QLatin1Char('>'), at);
      if (end < 0) break;
      Tag(at, end + 1);
      at = end + 1;
    }
    Flush(html_.size());
    return chunks_;
  }

 private:
  void Tag(qsizetype start, qsizetype end) {
    qsizetype p = start + 1;
    const bool closing = p < end && html_.at(p) == QLatin1Char('/');
    if (closing) ++p;
    qsizetype q = p;
    while (q < end && html_.at(q).isLetterOrNumber()) ++q;
    const QStringView name = QStringView(html_).mid(p, q - p);
    if (Is(name, u"TABLE")) {
      closing ? CloseTable(end) : OpenTableAt(start, end);
    } else if (Is(name, u"TBODY") && !closing && !tables_.empty()) {
      tables_.back().body = true;
    } else if (Is(name, u"TR") && !closing && !tables_.empty()) {
      if (PieceFull(start)) CutTable(start, QString());
      tables_.back().cellsInRow = 0;
      ++tables_.back().rowsInPiece;
    } else if (Is(name, u"TD") && !closing && !tables_.empty()) {
      OpenTable& table = tables_.back();
      if (table.borderless && table.cellsInRow == kIndexCellsPerRow) {
        if (PieceFull(start)) {
          CutTable(start, QStringLiteral("</TR>"));
          text_ += QStringLiteral("<TR>");
        } else {
          Copy(start);
          text_ += QStringLiteral("</TR><TR>");
        }
        table.cellsInRow = 0;
        ++table.rowsInPiece;
      }
      ++table.cellsInRow;
    } else if (IsFormatting(name)) {
      if (closing)
        Close(open_, name, static_cast<int>(tables_.size()));
      else
        Open(name, QStringView(html_).mid(start, end - start));
    }
  }

  void Open(QStringView name, QStringView tag) {
    OpenTag open{name.toString(), static_cast<int>(tables_.size()), {}, {}, {}};
    if (Is(name, u"FONT")) {
      const QHash<QString, QString> attributes = AttributesOf(tag);
      open.size = attributes.value(QStringLiteral("SIZE"));
      open.color = attributes.value(QStringLiteral("COLOR"));
      open.face = attributes.value(QStringLiteral("FACE"));
    }
    open_.push_back(std::move(open));
  }

  void OpenTableAt(qsizetype start, qsizetype end) {
    const QStringView tag = QStringView(html_).mid(start, end - start);
    const QHash<QString, QString> attributes = AttributesOf(tag);
    tables_.push_back({attributes.value(QStringLiteral("BORDER")) == QLatin1String("0"), 0, tag.toString(), false, 0});
  }

  void CloseTable(qsizetype end) {
    // A close tag without an open table is ignored, as the layout does.
    if (tables_.empty()) return;
    tables_.pop_back();
    const int depth = static_cast<int>(tables_.size());
    std::erase_if(open_, [depth](const OpenTag& tag) { return tag.tableDepth > depth; });
    if (depth == 0 && text_.size() + (end - copied_) >= target_) {
      Flush(end);
      text_ = QStringLiteral("<HTML><BODY>") + Context(open_);
    }
  }

  // Whether the piece has grown past what is laid out as one piece at a row
  // of a table at the top level that has rows in the piece already. Only a
  // table far longer than a piece (the tags of a module with thousands of
  // them, the index of a bus of long names) is cut: its rows then go on in a
  // table of the same kind in the next piece.
  bool PieceFull(qsizetype at) const {
    return tables_.size() == 1 && tables_.back().rowsInPiece > 0 && text_.size() + (at - copied_) >= most_;
  }

  // Ends the piece before `at` with the table closed (after `rowEnd`), and
  // starts the next one with the formatting around the table and the table
  // opened again.
  void CutTable(qsizetype at, const QString& rowEnd) {
    OpenTable& table = tables_.back();
    Copy(at);
    text_ += rowEnd + (table.body ? QStringLiteral("</TBODY></TABLE>") : QStringLiteral("</TABLE>"));
    Flush(at);
    text_ = QStringLiteral("<HTML><BODY>") + Context(open_, 0) + table.openTag +
            (table.body ? QStringLiteral("<TBODY>") : QString());
    table.rowsInPiece = 0;
  }

  void Copy(qsizetype upTo) {
    text_ += QStringView(html_).mid(copied_, upTo - copied_);
    copied_ = upTo;
  }

  void Flush(qsizetype upTo) {
    Copy(upTo);
    if (!text_.isEmpty()) chunks_.append(text_);
    text_.clear();
  }

  const QString& html_;
  const qsizetype target_;
  const qsizetype most_;
  const std::atomic<bool>* cancelled_;
  qsizetype copied_ = 0;
  QString text_;
  QStringList chunks_;
  std::vector<OpenTag> open_;
  std::vector<OpenTable> tables_;
};

}  // namespace

std::optional<QString> ReadHtml(const QString& path) {
  // Read as one version of the file: a report that another program cuts or
  // writes anew meanwhile would give pages of two reports.
  ProjectFileReader file(path);
  if (!file.IsOpen() || file.Size() > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max())) return std::nullopt;
  QByteArray bytes(static_cast<qsizetype>(file.Size()), Qt::Uninitialized);
  if (file.ReadAt(0, bytes.data(), static_cast<size_t>(bytes.size())) != static_cast<size_t>(bytes.size()) ||
      file.Changed())
    return std::nullopt;
  QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
  QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
  // Browsers size a table of width 0% to its content; the document layout
  // takes the width literally and would squeeze every column to a letter.
  static const QRegularExpression zeroWidth(QStringLiteral("(<TABLE[^>]*?)\\s+width\\s*=\\s*['\"]?0%['\"]?"),
                                            QRegularExpression::CaseInsensitiveOption);
  text.replace(zeroWidth, QStringLiteral("\\1"));
  return text;
}

QString Title(const QString& html) {
  static const QRegularExpression title(
      QStringLiteral("<TITLE>(.*?)</TITLE>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = title.match(html);
  return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText() : QString();
}

QStringList Split(const QString& html, qsizetype targetChars, const std::atomic<bool>* cancelled) {
  return Splitter(html, targetChars, cancelled).Run();
}

}  // namespace ReportChunks
