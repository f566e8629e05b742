/*
 * Converts station and bus line records to and from their "@" texts, and cuts titles, comments and
 * captions to what a picture, cell or window shows. A station picture keeps its title and its mend
 * text separately and builds the tool tip from both, so changing one keeps the other. The
 * remaining functions keep no state of their own; ShowBusTitle and BusTitle work as a pair through
 * the title stored in the view's values.
 */
#include "busview/StationRecords.h"

#include "NodeGlyph.h"
#include "busview/BusViewParts.h"
#include "services/Conversions.h"
#include "services/OutsideText.h"

namespace {

// The picture and each of its parts show the title and, below it, what the
// station's mark says.
void ShowPictureTips(NodeGlyph& glyph, const QString& title, const QString& mendText) {
  // The mark's reasons and mends show whole (the title is cut already); the
  // picture shows its tool tip literally, wrapping its long lines.
  const QString shown = mendText.isEmpty() ? title : title + QLatin1Char('\n') + mendText;
  glyph.setToolTip(shown);
  glyph.setToolTipText(shown);
}

}  // namespace

void StationPicture::SetToolTip(int32_t address, const QString& name) {
  toolTip = ReadableBeginning(WholeStationTitle(address, name));
  if (!glyph.isNull()) ShowPictureTips(*glyph, toolTip, mendText);
}

void StationPicture::ShowMendText(const QString& text) {
  // Without a glyph the text is not even stored, so it has to be given again once the picture has
  // one.
  if (glyph.isNull()) return;
  glyph->setMendMark(!text.isEmpty());
  if (text == mendText) return;
  mendText = text;
  ShowPictureTips(*glyph, toolTip, mendText);
}

QString StationTag::Join() const {
  const auto number = [](int32_t value, bool blank) {
    // The blank stands where a sign would: 5 becomes " 5", while -5 stays "-5".
    return (blank && value >= 0 ? QStringLiteral(" ") : QString()) + QString::number(value);
  };
  return QStringList{kind == Kind::Master ? QStringLiteral("MasterSet") : QStringLiteral("SlaveSet"), gsdFile, name,
                     number(pictureIndex, blankBeforeIndex), number(address, blankBeforeAddress)}
      .join(QLatin1Char('@'));
}

std::optional<StationTag> StationTag::Parse(const QString& text) {
  const QStringList fields = text.split(QLatin1Char('@'));
  if (fields.size() < 5) return std::nullopt;
  StationTag tag;
  if (fields[0] == QLatin1String("MasterSet")) {
    tag.kind = Kind::Master;
  } else if (fields[0] == QLatin1String("SlaveSet")) {
    tag.kind = Kind::Slave;
  } else {
    return std::nullopt;
  }
  tag.gsdFile = fields[1];
  tag.name = fields.mid(2, fields.size() - 4).join(QLatin1Char('@'));
  tag.pictureIndex = static_cast<int32_t>(LeadingNumber(fields[fields.size() - 2]));
  tag.address = static_cast<int32_t>(LeadingNumber(fields[fields.size() - 1]));
  // Remembered only so that Join can write the blank again; the numbers above are already read
  // without it.
  tag.blankBeforeIndex = fields[fields.size() - 2].startsWith(QLatin1Char(' '));
  tag.blankBeforeAddress = fields[fields.size() - 1].startsWith(QLatin1Char(' '));
  return tag;
}

QString LineTag::Join() const {
  if (kind == Kind::None) return {};
  return (kind == Kind::Master ? QStringLiteral("Master@") : QStringLiteral("Slave@")) + QString::number(address) +
         QLatin1Char('@') + QString::number(pictureIndex);
}

QString MasterPictureTitle(int32_t address, const QString& name) {
  return QLatin1Char('(') + QString::number(address) + QStringLiteral(") ") + name.left(7);
}

QString SlavePictureTitle(int32_t address, const QString& name) {
  // Each further digit of the address costs one character of the name, so "(9) " with 7, "(10) "
  // with 6 and "(100) " with 5 all end at 11 characters at most.
  const int kept = address < 10 ? 7 : (address < 100 ? 6 : 5);
  return QLatin1Char('(') + QString::number(address) + QStringLiteral(") ") + name.left(kept);
}

QString WholeStationTitle(int32_t address, const QString& name) {
  return QLatin1Char('(') + QString::number(address) + QStringLiteral(") ") + name;
}

QString CommentCell(const QString& comment) {
  // Cut first: a comment may be megabytes long.
  QString cell = ReadableBeginning(comment);
  // Each character is replaced by itself, so a "\r\n" leaves two blanks.
  cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
  cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return cell;
}

void ShowBusTitle(BusViewValues& values, QWidget& window, const QString& title) {
  values.busTitle = title;
  window.setWindowTitle(ReadableBeginning(title));
}

QString BusTitle(const BusViewValues& values, const QWidget& window) {
  const QString caption = window.windowTitle();
  // The stored title must be cut exactly as ShowBusTitle cuts it, or the comparison fails and the
  // shortened caption is returned instead of the whole title.
  return ReadableBeginning(values.busTitle) == caption ? values.busTitle : caption;
}

std::optional<NameAndFile> SplitNameAndFile(const QString& answer) {
  const qsizetype at = answer.lastIndexOf(QLatin1Char('@'));
  if (at < 0) return std::nullopt;
  return NameAndFile{answer.left(at), answer.mid(at + 1)};
}
