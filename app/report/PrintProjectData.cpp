#include "report/PrintProjectData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/mman.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "report/MasterSystemWalk.h"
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

// Writes the report of a project file of the plain layout one master system
// at a time: the file is mapped, not read, and the pages of the master systems
// written are let go, so the memory the report takes is that of one master
// system's tree and text, whatever the size of the file. False, with nothing
// written, when the file has another layout, its root is not that of a
// project file, a part is not well-formed or the report cannot be written:
// the whole-document way then gives the same report, or the message of what
// is wrong.
bool WriteByMasterSystems(const PrintProjectData::Context& context, const ReportLabels& labels,
                          const QString& reportPath) {
  QFile file(context.projectPath);
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return false;
  const size_t size = static_cast<size_t>(file.size());
  uchar* const mapped = file.map(0, file.size());
  if (mapped == nullptr) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(mapped), size);
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t released = 0;

  QSaveFile out(reportPath);  // discarded unless committed
  if (!out.open(QIODevice::WriteOnly)) return false;
  const auto write = [&out](const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return out.write(utf8) == utf8.size();
  };
  ReportRun run(labels, context.hotStandbyEnabled);
  MasterSystemWalk walk(bytes);
  MasterSystemWalk::Step step = walk.Next();
  if (step == MasterSystemWalk::Step::kNotPlain || walk.rootName() != kProjectRoot) return false;
  if (!write(DocumentHead(context, run))) return false;
  std::vector<char> copy;
  pugi::xml_document document;
  for (; step == MasterSystemWalk::Step::kMasterSystem; step = walk.Next()) {
    const MasterSystemWalk::Span span = walk.span();
    copy.assign(bytes.data() + span.begin, bytes.data() + span.end);
    if (!document.load_buffer_inplace(copy.data(), copy.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
    const pugi::xml_node bus = document.first_child();
    if (bus != document.last_child() || bus.type() != pugi::node_element) return false;
    if (!write(BusSection(run, bus))) return false;
    const size_t done = span.end / page * page;
    if (done > released) {
      ::madvise(mapped + released, done - released, MADV_DONTNEED);
      released = done;
    }
  }
  if (step != MasterSystemWalk::Step::kEnd) return false;
  // The rest of the file, the spans left out, must be well-formed too.
  const std::string& outside = walk.outside();
  if (!document.load_buffer(outside.data(), outside.size(), pugi::parse_default, pugi::encoding_auto)) return false;
  if (qstrcmp(document.document_element().name(), kProjectRoot) != 0) return false;
  return out.write("\r\n", 2) == 2 && out.commit();
}

}  // namespace

QString PrintProjectData::BuildReport(const pugi::xml_document& document, const Context& context,
                                      const ReportLabels& labels) {
  ReportRun run(labels, context.hotStandbyEnabled);
  QString body;
  for (const pugi::xml_node& bus : document.document_element().children("PROFIBUS")) body += BusSection(run, bus);
  return DocumentHead(context, run) + body;
}

QString PrintProjectData::SaveProjectXMLDataInHTML() {
  Context context;
  context.projectPath = TheOpenProject().Path();
  if (const TreLLAN* main = TreLLAN::Instance()) context.gsdPath = main->GSDPath;
  context.hotStandbyEnabled = Globals().HotStandbyEnabled;
  return SaveProjectXMLDataInHTML(context);
}

QString PrintProjectData::SaveProjectXMLDataInHTML(const Context& context) {
  if (context.projectPath.isEmpty()) return QString();
  const QString reportPath = ReportPathFor(context.projectPath);
  ReportLabels& labels = Labels();
  labels.Load(context.hotStandbyEnabled);
  if (WriteByMasterSystems(context, labels, reportPath)) return reportPath;

  pugi::xml_document document;
  QFile file(context.projectPath);
  const bool opened = file.open(QIODevice::ReadOnly);
  const QByteArray bytes = opened ? file.readAll() : QByteArray();
  const pugi::xml_parse_result parsed =
      opened ? document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())) : pugi::xml_parse_result();
  if (!opened || (!parsed && parsed.status != pugi::status_no_document_element)) {
    ShowFailure(LngText("/Error/ErrFailedToOpen"));
    return QString();
  }
  const pugi::xml_node root = document.document_element();
  if (!root) return QString();
  if (qstrcmp(root.name(), kProjectRoot) != 0) {
    ShowFailure(LngText("/Error/ErrNoConfigFile"));
    return QString();
  }

  const QByteArray html = BuildReport(document, context, labels).toUtf8() + "\r\n";

  // The old report stays whole until the new one is complete; a report that
  // cannot be written is not handed on, so nothing stale gets printed.
  QSaveFile out(reportPath);
  if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size() || !out.commit()) {
    ShowFailure(LngText("/Error/ErrWriteReport") + QLatin1Char('\r') + QDir::toNativeSeparators(reportPath));
    return QString();
  }
  return reportPath;
}
