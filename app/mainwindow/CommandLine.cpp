/*
 * Splits the "@"-separated start text into typed fields and builds from them the set-up text for
 * the engine. ProgramCommandLineText supplies the text and ParseCommandLine turns it into a
 * StartCommandLine. BuildSetupString and HostWindowOf then read that result, both under the same
 * condition, so they agree on whether a host window was handed over.
 */
#include "mainwindow/CommandLine.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

#include "services/Conversions.h"

namespace {

// A numeric field is the number at the start of its text, rounded to a whole
// 16-bit number; one that does not fit stops the start.
std::optional<int16_t> LeadingInt16(const QString& field) {
  return ToInt16(LeadingNumber(field));
}

}  // namespace

StartCommandLine ParseCommandLine(const QString& text) {
  StartCommandLine line;
  line.text = text;
  // Splitting an empty text would still give one empty field; returning here keeps FieldCount at
  // 0.
  if (text.isEmpty()) return line;
  line.fields = text.split(QLatin1Char('@'));
  line.ProjectToOpen = line.fields[0];
  const int count = line.FieldCount();
  // Field i exists from i + 1 fields on. The first bad field returns at once, so the later ones
  // keep their defaults.
  if (count >= 6) {
    // Field 5 must be a number as a whole; an empty one is none.
    const auto number = ParseNumber(line.fields[5]);
    const auto value = number ? ToInt16(*number) : std::nullopt;
    if (!value) {
      line.failure = QStringLiteral("13 Type mismatch: command line field 5 \"%1\"").arg(line.fields[5]);
      return line;
    }
    line.OemVariant = *value;
  }
  if (count >= 7) {
    const auto value = LeadingInt16(line.fields[6]);
    if (!value) {
      line.failure = QStringLiteral("6 Overflow: command line field 6 \"%1\"").arg(line.fields[6]);
      return line;
    }
    line.CmdHotStandby = *value;
    line.CmdSwitchoverTime = 300;
  }
  if (count >= 8) {
    const auto value = LeadingInt16(line.fields[7]);
    if (!value) {
      line.failure = QStringLiteral("6 Overflow: command line field 7 \"%1\"").arg(line.fields[7]);
      return line;
    }
    line.CmdSwitchoverTime = *value;
  }
  if (count >= 9) {
    const auto value = LeadingInt16(line.fields[8]);
    if (!value) {
      line.failure = QStringLiteral("6 Overflow: command line field 8 \"%1\"").arg(line.fields[8]);
      return line;
    }
    line.CmdMonitorMode = *value;
  }
  return line;
}

namespace {
// The optional tells no override from an override with an empty text, which ProgramCommandLineText
// returns as it is.
std::optional<QString>& CommandLineOverride() {
  static std::optional<QString> text;
  return text;
}
}  // namespace

void SetCommandLineTextForTests(std::optional<QString> text) {
  CommandLineOverride() = std::move(text);
}

QString ProgramCommandLineText() {
  if (CommandLineOverride()) return *CommandLineOverride();
  if (QCoreApplication::instance() == nullptr) return {};
  // The blank joins a path again that was split at its blanks: "My" and "Plant.xml" become "My
  // Plant.xml".
  return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

QString BuildSetupString(const QString& interfaceDllName, const QString& dataFolder, const StartCommandLine& line) {
  QString setup = interfaceDllName + QLatin1Char('?') + dataFolder;
  if (!line.ProjectToOpen.isEmpty() && line.FieldCount() >= 6) {
    setup += QLatin1Char('@') + line.fields[3] + QLatin1Char('@') + line.fields[4] + QLatin1Char('@') + line.fields[5];
  }
  return setup;
}

int32_t HostWindowOf(const StartCommandLine& line) {
  if (line.ProjectToOpen.isEmpty() || line.FieldCount() < 6) return 0;
  // As the engine reads it: blanks, a sign and the digits up to the first
  // other character, held at the ends of the 32-bit range.
  const QString field = line.fields[4];
  qsizetype at = 0;
  while (at < field.size() && field[at].isSpace()) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == QLatin1Char('-') || field[at] == QLatin1Char('+')))
    negative = field[at++] == QLatin1Char('-');
  int64_t value = 0;
  // The cap at 2^32 keeps value * 10 from overflowing on long digit strings and still lies outside
  // the 32-bit range, so the clamp below gives the right end: "-99999999999" becomes -2147483648.
  // Without digits the result is 0.
  for (; at < field.size() && field[at] >= QLatin1Char('0') && field[at] <= QLatin1Char('9'); ++at)
    value = std::min<int64_t>(value * 10 + (field[at].unicode() - '0'), int64_t{1} << 32);
  value = negative ? -value : value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool DataFolderUsableInSetup(const QString& dataFolder) {
  // Both characters are separators in the text BuildSetupString makes.
  return !dataFolder.contains(QLatin1Char('@')) && !dataFolder.contains(QLatin1Char('?'));
}
