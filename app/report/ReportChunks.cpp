#include "report/ReportChunks.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <algorithm>
#include <limits>
#include <optional>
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

// Share of a run's work done at a place of a file.
double ShareAt(uint64_t offset, uint64_t size) {
  return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(offset) / static_cast<double>(size));
}

// The text handed on, whole.
class Collected : public ReportSink {
 public:
  void Text(const QString& text, double) override { text_ += text; }
  void Restart() override { text_.clear(); }
  void Done(double) override {}
  bool Cancelled() const override { return false; }
  QString& text() { return text_; }

 private:
  QString text_;
};

}  // namespace

// The text fed and not yet cut is kept from the first character not yet
// copied into the piece being filled; positions are those of that buffer.
class Cutter::Splitter {
 public:
  Splitter(qsizetype target, const std::atomic<bool>* cancelled)
      : target_(target), most_(target * kMostTimesTarget), cancelled_(cancelled) {}

  void Feed(QStringView part, const Piece& piece) {
    partStart_ = html_.size();
    partLength_ = part.size();
    piece_ = &piece;
    html_ += part;
    Scan();
    // What is scanned is in the piece being filled: let go of it.
    Copy(scan_);
    html_.remove(0, copied_);
    scan_ -= copied_;
    copied_ = 0;
    piece_ = nullptr;
  }

  void Finish(const Piece& piece) {
    partStart_ = html_.size();
    partLength_ = 0;
    piece_ = &piece;
    Flush(html_.size());
    piece_ = nullptr;
  }

  bool Stopped() const { return cancelled_ != nullptr && cancelled_->load(std::memory_order_relaxed); }

 private:
  void Scan() {
    while (!Stopped()) {
      const qsizetype at = html_.indexOf(QLatin1Char('<'), scan_);
      if (at < 0) {
        scan_ = html_.size();
        return;
      }
      const qsizetype end = html_.indexOf(QLatin1Char('>'), at);
      if (end < 0) {
        // The tag goes on in the next part.
        scan_ = at;
        return;
      }
      Tag(at, end + 1);
      scan_ = end + 1;
    }
  }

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
    QString tag = html_.mid(start, end - start);
    // Browsers size a table of width 0% to its content; the document layout
    // takes the width literally and would squeeze every column to a letter.
    static const QRegularExpression zeroWidth(QStringLiteral("\\s+width\\s*=\\s*['\"]?0%['\"]?"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = zeroWidth.match(tag); match.hasMatch()) {
      Copy(start);
      tag.remove(match.capturedStart(), match.capturedLength());
      text_ += tag;
      copied_ = end;
    }
    const QHash<QString, QString> attributes = AttributesOf(tag);
    tables_.push_back({attributes.value(QStringLiteral("BORDER")) == QLatin1String("0"), 0, tag, false, 0});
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
    if (!text_.isEmpty() && !Stopped()) {
      const double into =
          partLength_ == 0 ? 1.0 : std::clamp(static_cast<double>(upTo - partStart_) / partLength_, 0.0, 1.0);
      (*piece_)(text_, into);
    }
    text_.clear();
  }

  const qsizetype target_;
  const qsizetype most_;
  const std::atomic<bool>* cancelled_;
  // The text not yet let go of, and where in it the scan and the copy are.
  QString html_;
  qsizetype scan_ = 0;
  qsizetype copied_ = 0;
  // Where the part being fed begins in html_, and its length.
  qsizetype partStart_ = 0;
  qsizetype partLength_ = 0;
  const Piece* piece_ = nullptr;
  QString text_;
  std::vector<OpenTag> open_;
  std::vector<OpenTable> tables_;
};

Cutter::Cutter(qsizetype targetChars, const std::atomic<bool>* cancelled)
    : splitter_(std::make_unique<Splitter>(targetChars, cancelled)) {}

Cutter::~Cutter() = default;

void Cutter::Feed(QStringView part, const Piece& piece) {
  splitter_->Feed(part, piece);
}

void Cutter::Finish(const Piece& piece) {
  splitter_->Finish(piece);
}

ReportOutcome Read(const QString& path, ReportSink& sink) {
  // Read as one version of the file: a report that another program cuts or
  // writes anew meanwhile would give pages of two reports.
  ProjectFileReader file(path);
  if (!file.IsOpen()) return ReportOutcome::kReportFileChanged;
  constexpr uint64_t kPart = uint64_t{1} << 20;
  QByteArray bytes;
  std::optional<QStringDecoder> decoder;
  for (uint64_t at = 0; at < file.Size();) {
    if (sink.Cancelled()) return ReportOutcome::kCancelled;
    bytes.resize(static_cast<qsizetype>(std::min(kPart, file.Size() - at)));
    if (file.ReadAt(at, bytes.data(), static_cast<size_t>(bytes.size())) != static_cast<size_t>(bytes.size()))
      return ReportOutcome::kReportFileChanged;
    at += static_cast<uint64_t>(bytes.size());
    if (!decoder) {
      decoder.emplace(QStringDecoder::decoderForHtml(bytes));
      if (!decoder->isValid()) decoder.emplace(QStringDecoder::Utf8);
    }
    sink.Text(decoder->decode(bytes), ShareAt(at, file.Size()));
  }
  return file.Changed() ? ReportOutcome::kReportFileChanged : ReportOutcome::kDone;
}

std::optional<QString> ReadHtml(const QString& path) {
  Collected collected;
  if (Read(path, collected) != ReportOutcome::kDone) return std::nullopt;
  return std::move(collected.text());
}

QString Title(const QString& html) {
  static const QRegularExpression title(
      QStringLiteral("<TITLE>(.*?)</TITLE>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = title.match(html);
  return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText() : QString();
}

QStringList Split(const QString& html, qsizetype targetChars, const std::atomic<bool>* cancelled) {
  QStringList pieces;
  const Cutter::Piece append = [&pieces](const QString& piece, double) { pieces.append(piece); };
  Cutter cutter(targetChars, cancelled);
  cutter.Feed(html, append);
  cutter.Finish(append);
  if (cancelled != nullptr && cancelled->load()) return {};
  return pieces;
}

}  // namespace ReportChunks
