#include "report/PrintProjectData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "report/MasterSystemWalk.h"
#include "report/ProjectFileReader.h"
#include "report/ReportMasterSection.h"
#include "report/ReportSlaveSection.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

constexpr char kProjectRoot[] = "ZEP_PROFIBUS_CONFIGURATION";

void ShowFailure(const QString& text) {
  MsgBox(text, MsgOkOnly | MsgCritical, LngText("/Error/ErrorGeneral"));
}

QString DocumentHead(const PrintProjectData::Context& context, const ReportRun& run) {
  QString h;
  h += QStringLiteral("<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.0 Transitional//EN'>");
  h += QStringLiteral("<HTML><HEAD><TITLE>") + run.L("NetworkProperties") + QStringLiteral("</TITLE>");
  h += QStringLiteral("<META http-equiv=Content-Type content='text/html; charset=utf-8'>");
  h += QStringLiteral("<META content='ZEP' name=Author>");
  h += QStringLiteral("<META content='Trellan' name=GENERATOR>");
  h += QStringLiteral("</HEAD><BODY background=''>");
  h += QStringLiteral("<CENTER><FONT size=6><B>") + run.L("Titel") + QStringLiteral("</B> </FONT>");
  h += QStringLiteral("<CENTER><BR><FONT size=4><B>") + Html(QDir::toNativeSeparators(context.projectPath)) +
       QStringLiteral("</B></FONT>");
  h += QStringLiteral("<CENTER><BR><FONT size=3><B>") + Html(context.gsdPath) + QStringLiteral("</B></FONT>");
  h += QStringLiteral("<BODY link='#336699'>") + QStringLiteral("<BODY alink='#336699'>") +
       QStringLiteral("<BODY vlink='#336699'>");
  return h;
}

}  // namespace

ReportLabels& PrintProjectData::Labels() {
  static ReportLabels labels;
  return labels;
}

QString PrintProjectData::ReportPathFor(const QString& projectPath) {
  const QFileInfo project(projectPath);
  return project.dir().filePath(project.completeBaseName() + QStringLiteral(".html"));
}

namespace {

// The part of one bus: its heading, its index of slaves, its master and its slaves.
QString BusSection(ReportRun& run, const pugi::xml_node& bus) {
  // Each bus shows its own Master element, found by walking the file rather
  // than by a query built from the file's bus number.
  const pugi::xml_node master = bus.child("Master");
  const QString masterSection = ReportMasterSection(run).GetMasterData(master);
  run.ReportBusIndex = QStringLiteral("<TABLE width='100%' border=0>") + QStringLiteral("<TBODY><TR><TD>");
  const QString slaveSection = ReportSlaveSection(run).GetSlaveData(master);
  run.ReportBusIndex += QStringLiteral("</TR></TBODY></TABLE>");
  QString section = QStringLiteral("<HR width='100%'>") +
                    QStringLiteral("<CENTER><FONT size=5><FONT color=#3300CC  ><B>") + Html(run.ReportBusName) +
                    QLatin1Char(' ') + run.L("Overview") + QStringLiteral(" </B> </FONT><P>");
  section += run.ReportBusIndex + masterSection + slaveSection;
  run.ReportBusIndex.clear();
  return section;
}

// How writing the report a master system at a time ended.
enum class ByMasterSystems {
  kWritten,
  kNotWritten,   // no report: the whole-document way follows
  kFileChanged,  // another program changed the file meanwhile
  kCancelled,
};

// Called after each master system written; tests change the file there.
std::function<void(int)>& MasterSystemWritten() {
  static std::function<void(int)> written;
  return written;
}

// The share of a run's work done at a place of the project file.
double ShareAt(uint64_t offset, uint64_t size) {
  return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(offset) / static_cast<double>(size));
}

// Writes the report of a project file of the plain layout one master system
// at a time: the file is read in pieces, and each master system's bytes are
// read, parsed and written and then let go, so the memory the report takes is
// that of one master system's tree and text, whatever the size of the file.
// Each master system's text goes on to the sink once it is written.
// Nothing is written when the file has another layout, its root is not that
// of a project file, a part is not well-formed or the report cannot be
// written: the whole-document way then gives the same report, or the message
// of what is wrong. A file that changes meanwhile gives no report either: its
// parts would come from different versions of it.
ByMasterSystems WriteByMasterSystems(const PrintProjectData::Context& context, const ReportLabels& labels,
                                     const QString& reportPath, ReportSink& sink) {
  ProjectFileReader file(context.projectPath);
  if (!file.IsOpen() || file.Size() == 0) return ByMasterSystems::kNotWritten;
  const auto notWritten = [&file] {
    return file.Changed() ? ByMasterSystems::kFileChanged : ByMasterSystems::kNotWritten;
  };

  QSaveFile out(reportPath);  // discarded unless committed
  if (!out.open(QIODevice::WriteOnly)) return ByMasterSystems::kNotWritten;
  const auto write = [&out](const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return out.write(utf8) == utf8.size();
  };
  ReportRun run(labels, context.hotStandbyEnabled);
  MasterSystemWalk walk([&file](uint64_t offset, char* into, size_t size) { return file.ReadAt(offset, into, size); });
  MasterSystemWalk::Step step = walk.Next();
  if (step == MasterSystemWalk::Step::kNotPlain || walk.rootName() != kProjectRoot) return notWritten();
  const QString head = DocumentHead(context, run);
  if (!write(head)) return ByMasterSystems::kNotWritten;
  sink.Text(head, 0);
  std::vector<char> bytes;
  pugi::xml_document document;
  int written = 0;
  for (; step == MasterSystemWalk::Step::kMasterSystem; step = walk.Next()) {
    if (sink.Cancelled()) return ByMasterSystems::kCancelled;
    const MasterSystemWalk::Span span = walk.span();
    bytes.clear();  // a larger one then takes its own size, without copying the last
    bytes.resize(span.end - span.begin);
    if (file.ReadAt(span.begin, bytes.data(), bytes.size()) != bytes.size()) return notWritten();
    if (!document.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8))
      return notWritten();
    const pugi::xml_node bus = document.first_child();
    if (bus != document.last_child() || bus.type() != pugi::node_element) return notWritten();
    // The slaves' share of the bus's part of the file, as they are written.
    const double from = ShareAt(span.begin, file.Size());
    const double to = ShareAt(span.end, file.Size());
    const auto stations = bus.child("Master").children("Slave");
    const auto slaves = static_cast<double>(std::distance(stations.begin(), stations.end()));
    run.slaveWritten = [&sink, from, to, slaves](int slave) {
      sink.Done(from + (to - from) * slave / slaves);
      return !sink.Cancelled();
    };
    const QString section = BusSection(run, bus);
    if (sink.Cancelled()) return ByMasterSystems::kCancelled;
    if (!write(section)) return ByMasterSystems::kNotWritten;
    sink.Text(section, to);
    if (const auto& hook = MasterSystemWritten()) hook(++written);
    if (file.Changed()) return ByMasterSystems::kFileChanged;
  }
  if (step != MasterSystemWalk::Step::kEnd) return notWritten();
  // The rest of the file, the spans left out, must be well-formed too.
  const std::string& outside = walk.outside();
  if (!document.load_buffer(outside.data(), outside.size(), pugi::parse_default, pugi::encoding_auto) ||
      qstrcmp(document.document_element().name(), kProjectRoot) != 0)
    return notWritten();
  if (out.write("\r\n", 2) != 2) return ByMasterSystems::kNotWritten;
  // The last look at the file before the report replaces the old one.
  if (file.Changed()) return ByMasterSystems::kFileChanged;
  if (sink.Cancelled()) return ByMasterSystems::kCancelled;
  if (!out.commit()) return ByMasterSystems::kNotWritten;
  sink.Text(QStringLiteral("\r\n"), 1);
  return ByMasterSystems::kWritten;
}

void ShowFileChanged(const QString& projectPath) {
  ShowFailure(LngText("/Error/ErrProjectFileChanged") + QLatin1Char('\r') + QDir::toNativeSeparators(projectPath));
}

// A run whose text goes nowhere but to the file.
class FileOnly : public ReportSink {
 public:
  void Text(const QString&, double) override {}
  void Restart() override {}
  void Done(double) override {}
  bool Cancelled() const override { return false; }
};

// Keeps track of whether any text was handed on, so that a run that starts
// again says so.
class Tracked : public ReportSink {
 public:
  explicit Tracked(ReportSink& sink) : sink_(sink) {}
  void Text(const QString& text, double done) override {
    handedOn_ = true;
    sink_.Text(text, done);
  }
  void Restart() override {
    if (handedOn_) sink_.Restart();
    handedOn_ = false;
  }
  void Done(double done) override { sink_.Done(done); }
  bool Cancelled() const override { return sink_.Cancelled(); }

 private:
  ReportSink& sink_;
  bool handedOn_ = false;
};

}  // namespace

void PrintProjectData::SetMasterSystemWrittenForTests(std::function<void(int written)> hook) {
  MasterSystemWritten() = std::move(hook);
}

QString PrintProjectData::BuildReport(const pugi::xml_document& document, const Context& context,
                                      const ReportLabels& labels, const std::function<bool()>& goOn) {
  ReportRun run(labels, context.hotStandbyEnabled);
  if (goOn) run.slaveWritten = [&goOn](int) { return goOn(); };
  QString body;
  for (const pugi::xml_node& bus : document.document_element().children("PROFIBUS")) {
    if (goOn && !goOn()) break;
    body += BusSection(run, bus);
  }
  return DocumentHead(context, run) + body;
}

PrintProjectData::Context PrintProjectData::OpenProject() {
  Context context;
  context.projectPath = TheOpenProject().Path();
  if (const TreLLAN* main = TreLLAN::Instance()) context.gsdPath = main->GSDPath;
  context.hotStandbyEnabled = Globals().HotStandbyEnabled;
  return context;
}

QString PrintProjectData::SaveProjectXMLDataInHTML() {
  return SaveProjectXMLDataInHTML(OpenProject());
}

QString PrintProjectData::SaveProjectXMLDataInHTML(const Context& context) {
  ReportLabels& labels = Labels();
  labels.Load(context.hotStandbyEnabled);
  FileOnly fileOnly;
  const ReportOutcome outcome = Write(context, labels, fileOnly);
  TellUser(outcome, context.projectPath, ReportPathFor(context.projectPath));
  return outcome == ReportOutcome::kDone ? ReportPathFor(context.projectPath) : QString();
}

ReportOutcome PrintProjectData::Write(const Context& context, const ReportLabels& labels, ReportSink& sink) {
  if (context.projectPath.isEmpty()) return ReportOutcome::kNoReport;
  const QString reportPath = ReportPathFor(context.projectPath);
  Tracked tracked(sink);
  switch (WriteByMasterSystems(context, labels, reportPath, tracked)) {
    case ByMasterSystems::kWritten:
      return ReportOutcome::kDone;
    case ByMasterSystems::kFileChanged:
      return ReportOutcome::kProjectFileChanged;
    case ByMasterSystems::kCancelled:
      return ReportOutcome::kCancelled;
    case ByMasterSystems::kNotWritten:
      break;
  }
  tracked.Restart();

  pugi::xml_document document;
  ProjectFileReader file(context.projectPath);
  QByteArray bytes;
  bool read = file.IsOpen() && file.Size() <= static_cast<uint64_t>(std::numeric_limits<qsizetype>::max());
  if (read) {
    bytes.resize(static_cast<qsizetype>(file.Size()));
    read = file.ReadAt(0, bytes.data(), static_cast<size_t>(bytes.size())) == static_cast<size_t>(bytes.size());
  }
  if (file.Changed()) return ReportOutcome::kProjectFileChanged;
  if (sink.Cancelled()) return ReportOutcome::kCancelled;
  const pugi::xml_parse_result parsed =
      read ? document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())) : pugi::xml_parse_result();
  if (!read || (!parsed && parsed.status != pugi::status_no_document_element)) return ReportOutcome::kFailedToOpen;
  const pugi::xml_node root = document.document_element();
  if (!root) return ReportOutcome::kNoReport;
  if (qstrcmp(root.name(), kProjectRoot) != 0) return ReportOutcome::kNoConfigFile;

  const QString report = BuildReport(document, context, labels, [&sink] { return !sink.Cancelled(); });
  if (sink.Cancelled()) return ReportOutcome::kCancelled;
  const QByteArray html = report.toUtf8() + "\r\n";

  // The old report stays whole until the new one is complete; a report that
  // cannot be written is not handed on, so nothing stale gets printed.
  QSaveFile out(reportPath);
  if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size() || !out.commit())
    return ReportOutcome::kWriteFailed;
  tracked.Text(report + QStringLiteral("\r\n"), 1);
  return ReportOutcome::kDone;
}

void PrintProjectData::TellUser(ReportOutcome outcome, const QString& projectPath, const QString& reportPath) {
  switch (outcome) {
    case ReportOutcome::kFailedToOpen:
      ShowFailure(LngText("/Error/ErrFailedToOpen"));
      break;
    case ReportOutcome::kNoConfigFile:
      ShowFailure(LngText("/Error/ErrNoConfigFile"));
      break;
    case ReportOutcome::kProjectFileChanged:
      ShowFileChanged(projectPath);
      break;
    case ReportOutcome::kWriteFailed:
      ShowFailure(LngText("/Error/ErrWriteReport") + QLatin1Char('\r') + QDir::toNativeSeparators(reportPath));
      break;
    case ReportOutcome::kReportFileChanged:
      // The report file was written by this program a moment before it was
      // read: one that is gone or changed meanwhile was touched by another
      // program.
      ShowFailure(LngText("/Error/ErrReportFileChanged") + QLatin1Char('\r') + QDir::toNativeSeparators(reportPath));
      break;
    case ReportOutcome::kDone:
    case ReportOutcome::kCancelled:
    case ReportOutcome::kNoReport:
      break;
  }
}
