#include "report/PrintProjectData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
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

QString PrintProjectData::BuildReport(const pugi::xml_document& document, const Context& context,
                                      const ReportLabels& labels) {
  ReportRun run(labels, context.hotStandbyEnabled);
  QString body;
  for (const pugi::xml_node& bus : document.document_element().children("PROFIBUS")) {
    // Each bus shows its own Master element, found by walking the file rather
    // than by a query built from the file's bus number.
    const pugi::xml_node master = bus.child("Master");
    const QString masterSection = ReportMasterSection(run).GetMasterData(master);
    run.ReportBusIndex = QStringLiteral("<TABLE width='100%' border=0>") + QStringLiteral("<TBODY><TR><TD>");
    const QString slaveSection = ReportSlaveSection(run).GetSlaveData(master);
    run.ReportBusIndex += QStringLiteral("</TR></TBODY></TABLE>");
    body += QStringLiteral("<HR width='100%'>") + QStringLiteral("<CENTER><FONT size=5><FONT color=#3300CC  ><B>") +
            Html(run.ReportBusName) + QLatin1Char(' ') + run.L("Overview") + QStringLiteral(" </B> </FONT><P>");
    body += run.ReportBusIndex + masterSection + slaveSection;
    run.ReportBusIndex.clear();
  }
  return DocumentHead(context, run) + body;
}

QString PrintProjectData::SaveProjectXMLDataInHTML() {
  Context context;
  context.projectPath = ProjectGlobals().ProjectPath;
  if (const TreLLAN* main = TreLLAN::Instance()) context.gsdPath = main->GSDPath;
  context.hotStandbyEnabled = Globals().HotStandbyEnabled;
  return SaveProjectXMLDataInHTML(context);
}

QString PrintProjectData::SaveProjectXMLDataInHTML(const Context& context) {
  if (context.projectPath.isEmpty()) return QString();
  const QString reportPath = ReportPathFor(context.projectPath);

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

  ReportLabels& labels = Labels();
  labels.Load(context.hotStandbyEnabled);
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
