#include "services/PbCoreMarks.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include <QRegularExpression>

#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

QString Blanks() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

// A master system holds at most 126 stations with their modules; a walk that
// never ends would hang the program, so it stops here at the latest.
constexpr int kMostMarks = 100000;

}  // namespace

std::vector<EngineMark> MasterSystemMarks(PbCore& core, int32_t pbNo) {
  std::vector<EngineMark> marks;
  EngineMark mark;
  int32_t n = core.PBCORE_GetFirstMark(pbNo, &mark.station, &mark.moduleNo, Blanks());
  while (n > 0 && static_cast<int>(marks.size()) < kMostMarks) {
    mark.reason = core.TransferText();
    marks.push_back(mark);
    n = core.PBCORE_GetNextMark(&mark.station, &mark.moduleNo, Blanks());
  }
  return marks;
}

int32_t MarkedParameter(const EngineMark& mark) {
  // The station and its slot come first; the parameter's name follows its number.
  static const QRegularExpression parameter(QStringLiteral(", parameter ([0-9]{1,6})[ :]"));
  const QRegularExpressionMatch found = parameter.match(mark.reason);
  return found.hasMatch() ? found.captured(1).toInt() : 0;
}

QString EngineFailureReason(PbCore& core) {
  if (core.LastFailureInjected()) return {};
  core.SetTransferText(Blanks());
  int32_t logFlag = 0;
  int32_t extCode = 0;
  core.PBCORE_GetExtErrorInfo(&logFlag, &extCode, core.Transfer());
  return core.TransferLength() > 0 ? core.TransferText().trimmed() : QString();
}

namespace {

// A menu caption as a sentence quotes it: without its access key marker.
QString QuotedCaption(const QString& key) {
  return LngText(key).remove(QLatin1Char('@'));
}

// The engine's reason cut where it would outgrow any window (kMarkReasonLength).
QString BoundedReason(const QString& text) {
  if (text.size() <= kMarkReasonLength) return text;
  qsizetype kept = kMarkReasonLength;
  if (text.at(kept - 1).isHighSurrogate()) --kept;
  return text.left(kept) + QChar(0x2026);
}

// The program's mend after the engine's reason (a load note keeps the
// elements it ends with last).
QString WithMend(QString text, const QString& mend, bool note) {
  static const QRegularExpression elements(QStringLiteral(" \\([^()]*\\)$"));
  const QRegularExpressionMatch found = note ? elements.match(text) : QRegularExpressionMatch();
  text.insert(found.hasMatch() ? found.capturedStart() : text.size(), QStringLiteral("; ") + mend);
  return text;
}

// One of the engine's mends in the program's words: where `pattern`
// matches, the match gives way to `text` of it.
struct Rewording {
  QRegularExpression pattern;
  std::function<QString(const QRegularExpressionMatch&)> text;
};

// A reason the engine gives without the mend the windows offer: where
// `pattern` matches, `mend` follows the reason.
struct AddedMend {
  QRegularExpression pattern;
  std::function<QString()> mend;
};

QString Replace() {
  return QuotedCaption(QStringLiteral("/ReplaceByCatalogDevice"));
}

QString Install() {
  return QuotedCaption(QStringLiteral("/InstallNewGSD"));
}

// The engine's sentences the windows mend otherwise. A load note ends with
// the project file's elements the rule reads in brackets; the program's
// words name the values as its dialogs do, so a note it rewords leaves them
// out.
const std::vector<Rewording>& Rewordings() {
  static const QString elements = QStringLiteral("(?: \\([^()]*\\)$)?");
  // The engine's reason from its subject to the end of its mends, or the
  // call it names.
  const auto from = [](const QString& pattern) { return QRegularExpression(pattern + elements); };
  static const std::vector<Rewording> rewordings{
      // A module's configuration bytes other than its definition's, or none:
      // the engine names the file's defaults or the replacement by the file's
      // module; the module list takes the catalog's module of its name in its
      // place, which gives the bytes whether or not the module has parameters.
      {from(QStringLiteral("(those its module definition in .+ gives|where a module sends at least one); the file's "
                           "(?:defaults mend it: SetModuleUserPrmData\\([^)]*\\)|module of that name put in its "
                           "place mends it, without the tags past its bytes: ReplaceSlaveModule\\([^)]*\\))")),
       [](const QRegularExpressionMatch& found) {
         return found.captured(1) + QStringLiteral("; ") + LngText("/Marks/ConfigurationBytesMend");
       }},
      // A master without its master module's file: the bus view names the
      // file in place (a master module dropped on the master, or the
      // master's popup command).
      {from(QStringLiteral("master: the master module's GSD file is not named(?::.*?move the stations to it)?")),
       [](const QRegularExpressionMatch&) { return LngText("/Marks/MasterFileNotNamed").arg(Replace()); }},
      {from(QStringLiteral("master: GSD file (.+?) is not installed(?::.*?move the stations to it)?")),
       [](const QRegularExpressionMatch& found) {
         return LngText("/Marks/MasterFileNotInstalled").arg(found.captured(1), Install(), Replace());
       }},
      {from(QStringLiteral(
           "master: GSD file (.+?) describes a slave, not a master module(?::.*?move the stations to it)?")),
       [](const QRegularExpressionMatch& found) {
         return LngText("/Marks/MasterFileOfSlave").arg(found.captured(1), Replace());
       }},
      // A value a MultiMasterDP bus holds once: the master dialog sets it for all.
      {from(QStringLiteral("a SET of the value under that profile sets it for every master system")),
       [](const QRegularExpressionMatch&) { return LngText("/Marks/BusValuesMend"); }},
      // A station without a GSD file of its own (none named, none installed,
      // or a master module's under its name): the bus view replaces the
      // station in place.
      {from(QStringLiteral(
           "the station's GSD file is not named: replace the station by one whose GSD file is installed")),
       [](const QRegularExpressionMatch&) { return LngText("/Marks/StationFileNotNamed").arg(Replace()); }},
      {from(QStringLiteral(
           "GSD file (.+?) is not installed: install it, or replace the station by one whose GSD file is installed")),
       [](const QRegularExpressionMatch& found) {
         return LngText("/Marks/StationFileNotInstalled").arg(found.captured(1), Install(), Replace());
       }},
      {from(QStringLiteral("GSD file (.+?) describes a master module, not a slave: install the station's file under "
                           "that name, or replace the station by one whose GSD file is installed")),
       [](const QRegularExpressionMatch& found) {
         return LngText("/Marks/StationFileOfMaster").arg(found.captured(1), Replace(), Install());
       }},
      // Parameter bytes of a length the file does not give: the captions the
      // user sees on the parameter page.
      {QRegularExpression(QStringLiteral(
           "the file's defaults mend it: SetModuleUserPrmData\\([^)]*\\)(?:, the program's File defaults)?")),
       [](const QRegularExpressionMatch&) {
         return LngText("/Marks/FileDefaultsMend")
             .arg(QuotedCaption(QStringLiteral("/CmdPrmDefaults")),
                  QuotedCaption(QStringLiteral("/SlaveProperty/Tab1")));
       }},
      // A station that gives the master module no data (no module, or
      // modules without bytes): the program's own words for the download's
      // refusal, and the module list that takes a module of the catalog.
      {from(QStringLiteral("has no modules with input or output data, and a station without them is not downloaded")),
       [](const QRegularExpressionMatch&) {
         return LngText("/Error/ErrSlaveNoModule2") + QLatin1Char(' ') + LngText("/Marks/NoDataMend");
       }},
      // A file whose own parameter bytes pass its own length: no change of
      // the station mends it. A file in use is not replaced while the
      // project is open, and a station whose file is installed is not
      // replaced in place: the roads are the catalog's with the project
      // closed, or a new station.
      {QRegularExpression(
           QStringLiteral("No change of the station mends that: close the project, install a corrected GSD file and "
                          "open the project again, or replace the station with one of another GSD file")),
       [](const QRegularExpressionMatch&) { return LngText("/Marks/ContradictingFileMend").arg(Install()); }},
  };
  return rewordings;
}

// The mends of a module's or a station's own data, the windows' way, with
// the captions the user sees there.
const std::vector<AddedMend>& AddedMends() {
  static const std::vector<AddedMend> mends{
      // A parameter's value outside what its definition allows.
      {QRegularExpression(QStringLiteral(", parameter [0-9]+ \"[^\"]*\": .*(?: is outside | is not allowed| is no "
                                         "longer allowed| has no text| is not a whole number)")),
       [] {
         return LngText("/Marks/ValueMend")
             .arg(QuotedCaption(QStringLiteral("/SlaveProperty/Tab1")),
                  QuotedCaption(QStringLiteral("/CmdPrmDefaults")));
       }},
      // A module's configuration bytes other than its definition's, or none.
      {QRegularExpression(
           QStringLiteral(": (?:its configuration bytes .* differ from .*, those its module definition in .* "
                          "gives|the module has no configuration bytes, where a module sends at least one)")),
       [] { return LngText("/Marks/ConfigurationBytesMend"); }},
      // More input or output bytes than the station's file allows, or more
      // bytes or entries than the station's record in the master module holds.
      {QRegularExpression(QStringLiteral(
           "(?:input|output|input and output) bytes, more than the [0-9]+ that the GSD file .* allows|the master "
           "module takes at most [0-9]+ (?:parameter bytes|configuration bytes|input entries|output entries) of a "
           "station")),
       [] { return LngText("/Marks/IoBytesMend"); }},
      // A module its station's file does not define.
      {QRegularExpression(QStringLiteral(": the GSD file .* defines no module of that name")),
       [] { return LngText("/Marks/UndefinedModuleMend"); }},
      // More modules than a compact station holds: the station's mark, and
      // each module's past the first.
      {QRegularExpression(QStringLiteral(
           ": (?:holds [0-9]+ modules, where the GSD file .* describes|.* is) a compact station of one module")),
       [] { return LngText("/Marks/CompactStationMend"); }},
      // A module in no slot of its station's file.
      {QRegularExpression(QStringLiteral(", slot -?[0-9]+ .*: (?:the slots of .* begin at -?[0-9]+|.* offers no "
                                         "module slot|.* takes at most [0-9]+ modules, in slots )")),
       [] { return LngText("/Marks/SlotMend"); }},
      // A tag off its module's bytes, or of more bits than its type holds:
      // the tag page of the module's properties edits or deletes it.
      {QRegularExpression(
           QStringLiteral(", (?:input|output) tag [0-9]+ \"[^\"]*\": (?:tag [0-9]+\\.[0-7]\\.\\.[0-9]+\\.[0-7] "
                          "(?:ends before it begins|lies outside the module's)|an? [A-Z]+ tag holds )")),
       [] {
         return LngText("/Marks/TagMend")
             .arg(QuotedCaption(QStringLiteral("/ModuleProperty/Tab2")),
                  QuotedCaption(QStringLiteral("/ModuleProperty/CmdSave")),
                  QuotedCaption(QStringLiteral("/ModuleProperty/CmdDeleteTag")));
       }},
      // A rate the station's or the master's file does not support.
      {QRegularExpression(QStringLiteral("'s GSD file .* does not support the baud rate ")),
       [] { return LngText("/Marks/RateMend").arg(QuotedCaption(QStringLiteral("/MasterProperty/Tab2"))); }},
  };
  return mends;
}

// The master's bus times by the labels of the master dialog's bus
// parameters, the element names of the project file's master record that
// the engine's notes list them by: the user knows the values from there.
QString BusTimeLabel(const QString& element) {
  static const std::array<std::pair<const char*, const char*>, 13> kLabels = {{
      {"mRecord_TTR", "/MasterProperty/LblTtr"},
      {"mRecord_Delta_TTR", "/MasterProperty/LblDeltaTtr"},
      {"mRecord_TID1", "/MasterProperty/LblTid1"},
      {"mRecord_TID2", "/MasterProperty/LblTid2"},
      {"mRecord_Watchdog", "/MasterProperty/LblWatchdog"},
      {"mRecord_Tsl", "/MasterProperty/LblTslot"},
      {"mRecord_MinTSDR", "/MasterProperty/LblTsdrMin"},
      {"mRecord_MaxTSDR", "/MasterProperty/LblTsdrMax"},
      {"mRecord_TQui", "/MasterProperty/LblTqui"},
      {"mRecord_TSet", "/MasterProperty/LblTset"},
      {"mRecord_G", "/MasterProperty/LblGap"},
      {"mRecord_Max_retry_limit", "/MasterProperty/LblRetrylimit"},
      {"mRecord_HSA", "/MasterProperty/LblHSA"},
  }};
  for (const auto& [name, key] : kLabels) {
    if (element != QLatin1String(name)) continue;
    // A caption ends with its colon; a sentence names the value without it.
    QString label = LngText(QLatin1String(key)).trimmed();
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    return label.isEmpty() ? element : label;
  }
  return element;
}

// A change of the bus times that the engine notes ("a save writes them so:
// mRecord_TTR 43527 -> 28800, mRecord_Watchdog 90000 -> 60000") names each
// value as the master dialog does ("Target rotation time Ttr 43527 -> 28800").
QString BusTimesInDialogWords(QString text) {
  static const QRegularExpression list(QStringLiteral("a save writes (?:them|it) so: "));
  static const QRegularExpression element(
      QStringLiteral("(?:^|(?<=, ))(mRecord_[A-Za-z0-9_]+)(?= (?:-?[0-9]+|missing) -> )"));
  const QRegularExpressionMatch at = list.match(text);
  if (!at.hasMatch()) return text;
  QString changes = text.mid(at.capturedEnd());
  QString worded;
  qsizetype from = 0;
  for (auto found = element.globalMatch(changes); found.hasNext();) {
    const QRegularExpressionMatch m = found.next();
    worded += changes.mid(from, m.capturedStart(1) - from) + BusTimeLabel(m.captured(1));
    from = m.capturedEnd(1);
  }
  worded += changes.mid(from);
  return text.left(at.capturedEnd()) + worded;
}

// The engine's sentences the windows mend otherwise, in the program's words.
QString InProgramWords(QString text, bool note) {
  text = BusTimesInDialogWords(std::move(text));
  for (const Rewording& rewording : Rewordings())
    if (const QRegularExpressionMatch found = rewording.pattern.match(text); found.hasMatch())
      return text.replace(found.capturedStart(), found.capturedLength(), rewording.text(found));
  for (const AddedMend& added : AddedMends())
    if (added.pattern.match(text).hasMatch()) return WithMend(text, added.mend(), note);
  return text;
}

}  // namespace

QString MarkReasonText(const QString& reason) {
  return InProgramWords(BoundedReason(reason), false);
}

QString LoadNoteText(const QString& note) {
  return InProgramWords(note, true);
}

QStringList MarkReasonLines(const std::vector<EngineMark>& marks, int lines) {
  QStringList shown;
  const int count = static_cast<int>(marks.size());
  // A last line that only said "1 more" could as well show that reason.
  const int listed = count <= lines ? count : std::max(lines - 1, 0);
  for (int i = 0; i < listed; ++i) shown << MarkReasonText(marks[static_cast<size_t>(i)].reason);
  if (listed < count) shown << LngText("/Marks/MoreMarks").arg(count - listed);
  return shown;
}

QString MarkedRefusalText(PbCore& core, int32_t pbNo, const QString& headKey) {
  const std::vector<EngineMark> marks = MasterSystemMarks(core, pbNo);
  if (marks.empty()) return {};
  QString title;
  if (core.PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_GET, Blanks()) >= 0)
    title = ReadableBeginning(core.TransferText().trimmed());
  if (title.isEmpty()) title = QString::number(pbNo);
  constexpr int kMessageLines = 15;
  const QChar cr(13);
  return LngText(headKey).arg(title) + cr + cr + MarkReasonLines(marks, kMessageLines).join(cr);
}

bool ShowMarkedRefusal(PbCore& core, int32_t pbNo, const QString& headKey, const QString& titleKey) {
  const QString text = MarkedRefusalText(core, pbNo, headKey);
  if (text.isEmpty()) return false;
  MsgBox(text, MsgOkOnly | MsgExclamation, LngText(titleKey));
  return true;
}
