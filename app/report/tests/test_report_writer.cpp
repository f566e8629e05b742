// The project report written from a saved project file: the document against
// a golden file, the escaping of the file's texts, the reading rules of its
// values, and where and how the report file is written.
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "TestFolder.h"
#include "pbcore.h"
#include "report/MasterSystemWalk.h"
#include "report/PrintProjectData.h"
#include "report/ReportRun.h"
#include "services/MessageBoxes.h"

namespace {

// The folder comes from an environment variable that the test run must set. Unset, it is empty and
// the path starts at /app, where reads fail and ReadAll gives empty bytes.
QString SourceData(const QString& name) {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/app/report/tests/data/") + name;
}

// A file that cannot be opened and an empty file give the same empty bytes, so a caller that needs
// the file must check the result for emptiness, as the golden test does.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The walk's reader over bytes in memory.
MasterSystemWalk::Reader ReaderOf(const std::string& file) {
  // The text is captured by reference: the string must outlive the reader and the walk that holds
  // it. That is why the tests below keep each text in a named variable and never pass a temporary.
  return [&file](uint64_t offset, char* into, size_t size) -> size_t {
    // This must come before the subtraction below, which is unsigned and would wrap to a huge
    // count for an offset past the end. Zero bytes tell the walk that the file ends here.
    if (offset >= file.size()) return 0;
    // A read across the end is cut short: from a text of 10 bytes, offset 8 and size 5 give 2
    // bytes.
    const size_t n = std::min<size_t>(size, file.size() - offset);
    std::memcpy(into, file.data() + offset, n);
    return n;
  };
}

// The text a run hands on; cancels the run after a number of texts or of
// shares of work done (one a slave) when asked to.
struct Collected : ReportSink {
  // Stands in for the receiver of a report run. The counters let a test stop a run at an exact
  // step and then see that no further step was taken after the stop.
  QString text;
  int texts = 0;
  int done = 0;
  // A negative limit switches that way of cancelling off, so by default a run goes to its end. The
  // limits are independent, and reaching either one cancels.
  int cancelAfterTexts = -1;
  int cancelAfterDone = -1;
  void Text(const QString& t, double) override {
    text += t;
    ++texts;
  }
  // Drops the text alone. The counters go on, so after a restart they still count the calls from
  // before it.
  void Restart() override { text.clear(); }
  void Done(double) override { ++done; }
  // Compares with "at least", so once a limit is reached the answer stays true however often or
  // late the run asks.
  bool Cancelled() const override {
    return (cancelAfterTexts >= 0 && texts >= cancelAfterTexts) || (cancelAfterDone >= 0 && done >= cancelAfterDone);
  }
};

// Constant paths keep whatever the report shows of them the same on every machine, which the
// comparison with the golden file depends on.
PrintProjectData::Context FixedContext() {
  PrintProjectData::Context context;
  context.projectPath = QStringLiteral("/projects/Line1/Line1.xml");
  context.gsdPath = QStringLiteral("/catalog");
  return context;
}

}  // namespace

// Most tests take one of two ways: Report builds the document in memory from a project text, or
// WriteProject puts a project file in the test folder and the report file made beside it is
// examined, with the message boxes shown. Qt Test runs each private slot, once for every row where
// a slot of the same name ending in _data exists, and calls init and cleanup around each row, so
// no row sees the folder or boxes of another.
class ReportWriterTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> folder_;
  // Not owned here: init takes the address from ScriptMessageBoxes and nothing in this class
  // deletes it. Its list `shown` is how the tests count and read messages.
  ScriptedMessageBoxes* boxes_ = nullptr;

  // The report of a project text, with the shipped English labels.
  static QString Report(const QByteArray& project, bool hotStandby = false) {
    pugi::xml_document document;
    // A text that does not parse gives an empty report. A check that something is absent would
    // pass on that, so such checks need one beside them for something that is present.
    if (!document.load_buffer(project.constData(), static_cast<size_t>(project.size()))) return {};
    ReportLabels labels;
    labels.Load(hotStandby);
    PrintProjectData::Context context = FixedContext();
    // The flag goes to the labels and to the context alike; both must tell the same for one
    // report.
    context.hotStandbyEnabled = hotStandby;
    return PrintProjectData::BuildReport(document, context, labels);
  }

  // A project of one bus whose Master element holds `master` (its values and
  // slaves).
  static QByteArray OneBus(const QByteArray& master) {
    // The text goes in as it is, so the caller has to write it as well-formed XML, with markup
    // characters in values already given as entities.
    return "<ZEP_PROFIBUS_CONFIGURATION><PROFIBUS BusNo=\"0\"><Master>" + master +
           "</Master></PROFIBUS></ZEP_PROFIBUS_CONFIGURATION>";
  }

  // Writes into the folder "projects" of the test folder and returns the full path, which is what
  // a context takes as its project path. Reports are expected in that same folder.
  QString WriteProject(const QString& name, const QByteArray& text) {
    folder_->Write(QStringLiteral("projects/") + name, text);
    return folder_->Path() + QStringLiteral("/projects/") + name;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<TestFolder>();
    // The labels are the shipped English texts.
    Globals().ProgramFolderOverride = BuiltProgramFolder();
    // The folder and the language have to be set before SetTrellanXmlLng loads the texts. The
    // tests compare against English captions, so another language would fail them. If the load
    // fails, Qt Test skips the test function itself.
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    boxes_ = &ScriptMessageBoxes();
  }
  void cleanup() {
    // The hook of the changed-file test refers to local variables of that test, so it must not
    // outlast it. Qt Test calls cleanup after a failed check too, where the test function has
    // returned early.
    PrintProjectData::SetMasterSystemWrittenForTests(nullptr);
    SetMessageBoxHandler(nullptr);
    folder_.reset();
  }

  void reportMatchesTheGoldenFile() {
    const QString report = Report(ReadAll(SourceData(QStringLiteral("Line1.xml"))));
    const QString goldenPath = SourceData(QStringLiteral("Line1.golden.html"));
    // With the variable set, the golden file is rewritten from the present report before the
    // comparison, so such a run accepts the new output. The difference has to be judged by reading
    // the changed file.
    if (qEnvironmentVariableIsSet("TRELLAN_UPDATE_GOLDEN")) {
      QFile out(goldenPath);
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // One tag group per line keeps the golden file readable in a diff.
      out.write(QString(report).replace(QStringLiteral("<TR"), QStringLiteral("\n<TR")).toUtf8());
    }
    // Takes out the line feeds that the update puts before each "<TR". All line feeds go, so the
    // report itself must hold none, or it could never equal the golden text.
    const QString golden = QString::fromUtf8(ReadAll(goldenPath)).remove(QLatin1Char('\n'));
    // A missing golden file reads as empty, and so does the report of an unreadable project.
    // Without this check the two would compare as equal.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(report, golden);
  }

  // The parser decodes the entities of the project file, so the report builder gets plain text
  // such as <b>& and has to escape it anew for HTML. Names, comments, tag types and configuration
  // data are each tried, as each takes its own way into the report.
  void textsOfTheFileAreEscaped() {
    const QString report = Report(OneBus(
        "<Name Value=\"&lt;b&gt;&amp;\"/><PB_Name Value=\"Line 'A' &amp; B\"/><Comment Value=\"&lt;script&gt;\"/>"
        "<Slave><Name Value=\"&quot;Pump&quot; &lt;1&gt;\"/><Address Value=\"3\"/>"
        "<Module><Name Value=\"M&lt;i&gt;\"/><CfgData Value=\"&lt;x\"/>"
        "<m_InputTagList><Name Value=\"T&amp;\"/><typeName Value=\"&lt;INT\"/></m_InputTagList></Module></Slave>"));
    // The apostrophe is among the raw forms because the report puts attribute values in single
    // quotes, as its links do; an unescaped one would end such a value.
    for (const char* raw : {"<b>&", "<script>", "'A'", "\"Pump\"", "<1>", "M<i>", "<x", "<INT"})
      QVERIFY2(!report.contains(QLatin1String(raw)), raw);
    // Shows that the texts are really in the report in escaped form. The loop above would also
    // pass on a report that had left them out.
    for (const char* escaped : {"&lt;b&gt;&amp;", "&lt;script&gt;", "Line &#39;A&#39; &amp; B",
                                "&quot;Pump&quot; &lt;1&gt;", "M&lt;i&gt;", "&lt;x", "T&amp;", "&lt;INT"})
      QVERIFY2(report.contains(QLatin1String(escaped)), escaped);
  }

  // Groups count down from the left: the character at index i stands for group 8 - i, and the
  // groups found are listed in rising order. In "00100000" the 1 is at index 2, which gives 6;
  // "10000001" gives 8 and 1, shown as "1;8".
  void groupAssignment_data() {
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("groups");
    QTest::newRow("one character is group 8") << "1"
                                              << "8";
    QTest::newRow("first and last") << "10000001"
                                    << "1;8";
    QTest::newRow("third character") << "00100000"
                                     << "6";
    QTest::newRow("all") << "11111111"
                         << "1;2;3;4;5;6;7;8";
    QTest::newRow("none set") << "00000000"
                              << "-";
    QTest::newRow("empty") << ""
                           << "-";
    // The 2 and the x still take up their places, so the 1 is at index 2 and means group 6.
    QTest::newRow("only 1 counts") << "2x1"
                                   << "6";
    // Both ones are at index 8 and 9, past the eight groups, so the result is the dash of an
    // assignment with no group.
    QTest::newRow("beyond eight ignored") << "0000000011"
                                          << "-";
  }
  void groupAssignment() {
    QFETCH(QString, flags);
    QFETCH(QString, groups);
    QCOMPARE(GetGroupAssignment(flags), groups);
  }

  // Two kinds of failure are kept apart. A text from which no number can be read counts as not
  // specified, while a number that has no entry, be it negative, a fraction or too large, gives an
  // empty text.
  void variantTypeOfOlderFiles_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("3") << "3"
                       << "4 Byte Integer";
    // The number is read from the front: blanks before it are skipped and reading stops at the
    // first character that does not belong to it, so "  17abc" is code 17.
    QTest::newRow("leading blanks, trailing text") << "  17abc"
                                                   << "Unsigned Int_8";
    QTest::newRow("empty") << ""
                           << "Not specified";
    QTest::newRow("no number") << "x"
                               << "Not specified";
    QTest::newRow("gap in the table") << "14"
                                      << "";
    QTest::newRow("beyond") << "20"
                            << "";
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("fraction") << "2.5"
                              << "";
  }
  void variantTypeOfOlderFiles() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    ReportLabels labels;
    labels.Load(false);
    QCOMPARE(GetVariantType(code, labels), text);
  }

  // A tag's byte order is named as the tag page names it, each of the four,
  // an older file's high-byte-first flag too; a number the page has no
  // order for shows as the file holds it.
  void tagByteOrderAsTheTagPageNamesIt_data() {
    // Holds the whole element and not just a number, because the order may be stored under two
    // names: Format, or hbf in older files, whose 0 and 1 must give the same names as Format 0 and
    // 1.
    QTest::addColumn<QByteArray>("order");  // the tag's element
    QTest::addColumn<QString>("key");       // empty: the text below
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << QByteArray("<Format Value=\"0\"/>") << "/ModuleProperty/OptFormat0"
                       << "";
    QTest::newRow("1") << QByteArray("<Format Value=\"1\"/>") << "/ModuleProperty/OptFormat1"
                       << "";
    QTest::newRow("2, words swapped") << QByteArray("<Format Value=\"2\"/>") << "/ModuleProperty/OptFormat2"
                                      << "";
    QTest::newRow("3, bytes swapped") << QByteArray("<Format Value=\"3\"/>") << "/ModuleProperty/OptFormat3"
                                      << "";
    QTest::newRow("older file, low byte first") << QByteArray("<hbf Value=\"0\"/>") << "/ModuleProperty/OptFormat0"
                                                << "";
    QTest::newRow("older file, high byte first") << QByteArray("<hbf Value=\"1\"/>") << "/ModuleProperty/OptFormat1"
                                                 << "";
    // There is no label to look up for 7, so the key stays empty and the number itself is the text
    // expected in the cell.
    QTest::newRow("no order of the page") << QByteArray("<Format Value=\"7\"/>") << ""
                                          << "7";
  }
  void tagByteOrderAsTheTagPageNamesIt() {
    QFETCH(QByteArray, order);
    QFETCH(QString, key);
    QFETCH(QString, text);
    const QString report =
        Report(OneBus("<Slave><Name Value=\"Drive\"/><Address Value=\"3\"/><Module>"
                      "<Name Value=\"Words\"/><m_InputTagList><Name Value=\"Speed\"/>"
                      "<typeName Value=\"DWORD\"/><StartPos Value=\"0\"/>"
                      "<EndPos Value=\"31\"/>" +
                      order + "</m_InputTagList></Module></Slave>"));
    // The expected name is looked up under the key of the tag page and not written out here, so
    // the test keeps to the rule that both places use the same words.
    const QString name = key.isEmpty() ? text : LngText(key);
    // A label that came back empty would let an empty cell in the report pass as the right one.
    QVERIFY(!name.isEmpty());
    // The whole row is compared, from tag name to byte order, so the order's name standing
    // elsewhere in the report or in another column is not enough.
    const QString cell = QStringLiteral("<TD>Speed</TD><TD>DWORD</TD><TD>0</TD><TD>31</TD><TD>%1</TD>").arg(name);
    QVERIFY2(report.contains(cell), qPrintable(report.mid(report.indexOf(QStringLiteral("Speed")), 200)));
  }

  void valuesAreTheElementsOwn() {
    // The master's comment is missing; its slave's must not stand in for it.
    const QString report =
        Report(OneBus("<Name Value=\"M\"/><Slave><Name Value=\"S\"/><Address Value=\"4\"/><Comment Value=\"Cabinet\"/>"
                      "<WDogBit/></Slave>"));
    QVERIFY(report.contains(QStringLiteral("<TD><B>Comment</B> </TD><TD>-</TD>")));
    // Once is for the slave's own comment. A second time would mean that the master had taken it
    // over.
    QCOMPARE(report.count(QStringLiteral("Cabinet")), 1);
    // A value element without its attribute is empty, not the default.
    QCOMPARE(GetNodeValue(pugi::xml_node(), "Name", QStringLiteral("d")), QStringLiteral("d"));
    pugi::xml_document doc;
    QVERIFY(doc.load_string("<Slave><WDogBit/><Inner><Name Value=\"deep\"/></Inner></Slave>"));
    // The element is there, so the default does not apply. QString compares null and empty as
    // equal, so either would pass here.
    QCOMPARE(GetNodeValue(doc.child("Slave"), "WDogBit", QStringLiteral("d")), QString());
    // The Name inside Inner is not a child of Slave itself, so the lookup must not reach it and
    // gives the default.
    QCOMPARE(GetNodeValue(doc.child("Slave"), "Name", QStringLiteral("d")), QStringLiteral("d"));
    // The value is the attribute Value's, whatever stands before it or
    // however near a misspelt one comes.
    QVERIFY(doc.load_string("<Slave><Name Lang=\"de\" Value=\"Slow\"/><Comment Valug=\"x\"/></Slave>"));
    // The child is looked up again because loading a new text into the document discards the old
    // tree, and handles into it are no longer valid.
    QCOMPARE(GetNodeValue(doc.child("Slave"), "Name", QStringLiteral("d")), QStringLiteral("Slow"));
    QCOMPARE(GetNodeValue(doc.child("Slave"), "Comment", QStringLiteral("d")), QString());
    // An empty watchdog bit is unknown, not the previous slave's value.
    QVERIFY(report.contains(QStringLiteral("<TD><B>Watchdog</B> </TD><TD>-</TD>")));
  }

  // A file written by hand may hold texts longer than a project keeps: the
  // report shows them cut at the bound, as the program does once it has
  // loaded the file (a character is never cut in half), and reads no more
  // of them than that.
  void textsLongerThanTheBoundAreCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The rows are made from the constant, so they still meet the edge exactly if the bound is
    // changed.
    const int bound = PBCORE_TEXT_BOUND;
    const QString at(bound, QLatin1Char('c'));
    QTest::newRow("at the bound") << at << at;
    QTest::newRow("one more") << at + QLatin1Char('x') << at;
    QTest::newRow("megabytes") << QString(4 << 20, QLatin1Char('c')) << at;
    // The bound counts UTF-16 units, not bytes: this letter takes two bytes in UTF-8, yet as many
    // letters as the bound are kept.
    QTest::newRow("two-byte characters") << QString(2 * bound, QChar(0xE4)) << QString(bound, QChar(0xE4));
    // A character of two UTF-16 units across the bound goes whole.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // The first half of the pair would be the last unit allowed and the second half one too many.
    // Cutting there would leave half a character, so the result is one unit shorter than the
    // bound, and "tail" does not move up into the gap.
    QTest::newRow("a pair at the bound") << QString(bound - 1, QLatin1Char('c')) + pair + QStringLiteral("tail")
                                         << QString(bound - 1, QLatin1Char('c'));
  }
  void textsLongerThanTheBoundAreCut() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Kept in a variable since constData points into it while BoundedText reads. It needs no
    // escaping below, as none of the rows holds markup characters.
    const QByteArray value = text.toUtf8();
    QCOMPARE(BoundedText(value.constData()), shown);
    // In the report, for the comment and name of a slave and a tag's name.
    const QString report = Report(OneBus("<Name Value=\"M\"/><Slave><Name Value=\"" + value +
                                         "\"/><Address Value=\"3\"/><Comment Value=\"" + value +
                                         "\"/><Module><Name Value=\"M1\"/><m_InputTagList><Name Value=\"" + value +
                                         "\"/></m_InputTagList></Module></Slave>"));
    QVERIFY(report.contains(QStringLiteral("<TD><B>Comment</B> </TD><TD>") + shown + QStringLiteral("</TD>")));
    QVERIFY(report.contains(QStringLiteral("<TD>") + shown + QStringLiteral("</TD>")));
    // The limit grows with the text shown, not with the text in the file: eight copies of it and
    // 8000 characters of markup. A place that let the full text of the megabytes row through would
    // go far past it.
    QVERIFY(report.size() < 8 * (shown.size() + 1000));
  }

  void everyBusShowsItsOwnMasterAndAnchorsAreUnique() {
    // The same slave is used throughout, and two buses share the number 1, so neither name,
    // address nor bus number can tell the parts apart. A master looked up by bus number would show
    // "First" twice and "Second" not at all.
    const QByteArray slave = "<Slave><Name Value=\"S\"/><Address Value=\"3\"/></Slave>";
    const QString report = Report(
        "<ZEP_PROFIBUS_CONFIGURATION>"
        "<PROFIBUS BusNo=\"1\"><Master><Name Value=\"First\"/>" +
        slave + slave +
        "</Master></PROFIBUS>"
        "<PROFIBUS BusNo=\"1\"><Master><Name Value=\"Second\"/>" +
        slave +
        "</Master></PROFIBUS>"
        "<PROFIBUS BusNo=\"2\"/>"
        "</ZEP_PROFIBUS_CONFIGURATION>");
    QVERIFY(report.contains(QStringLiteral("<TD>First</TD>")));
    QVERIFY(report.contains(QStringLiteral("<TD>Second</TD>")));
    QCOMPARE(report.count(QStringLiteral("MasterProperties")), 0);
    // One caption for each of the three PROFIBUS elements, counting the one without a Master.
    QCOMPARE(report.count(QStringLiteral("Master properties")), 3);
    // Every link of an index leads to exactly one anchor.
    const QRegularExpression link(QStringLiteral("href = '#(Textmarke\\d*)'"));
    QStringList targets;
    for (auto it = link.globalMatch(report); it.hasNext();) targets << it.next().captured(1);
    // The first anchor has no number and the next ones count from 1. The count runs on over the
    // whole document; starting again at a bus would repeat "Textmarke".
    QCOMPARE(targets, QStringList({"Textmarke", "Textmarke1", "Textmarke2"}));
    // The closing quote belongs to the search, otherwise "Textmarke" would also be found in
    // "Textmarke1" and be counted three times.
    for (const QString& target : targets)
      QCOMPARE(report.count(QStringLiteral("name ='") + target + QStringLiteral("'")), 1);
  }

  // Profile 4 has a name just when hot standby is enabled. Without it the row stays, and its cell
  // is empty and not the dash used for a missing value.
  void hotStandbyProfileOnlyWhenEnabled() {
    const QByteArray bus = OneBus("<Profile Value=\"4\"/>");
    QVERIFY(Report(bus, true).contains(QStringLiteral("<TD><B>Bus profile</B> </TD><TD>Hot standby</TD>")));
    QVERIFY(Report(bus, false).contains(QStringLiteral("<TD><B>Bus profile</B> </TD><TD></TD>")));
  }

  void reportPath_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("report");
    QTest::newRow("xml") << "/p/Line1/Line1.xml"
                         << "/p/Line1/Line1.html";
    // What follows the last dot is replaced, whatever its length or case; earlier dots belong to
    // the name. Without a dot, .html is appended.
    QTest::newRow("longer extension") << "/p/plant.config"
                                      << "/p/plant.html";
    QTest::newRow("dots in the name") << "/p/a.b.XML"
                                      << "/p/a.b.html";
    QTest::newRow("no extension") << "/p/plant"
                                  << "/p/plant.html";
  }
  void reportPath() {
    QFETCH(QString, project);
    QFETCH(QString, report);
    QCOMPARE(PrintProjectData::ReportPathFor(project), report);
  }

  void reportFileIsUtf8BesideTheProject() {
    // The literal is split after \x9f because a hexadecimal escape takes in every hex digit that
    // follows, and the "e" of the word is one.
    const QString project = WriteProject(QStringLiteral("Plant.xml"), OneBus("<Name Value=\"Stra\xc3\x9f"
                                                                             "e\"/><PB_Name Value=\"L\"/>"));
    PrintProjectData::Context context;
    context.projectPath = project;
    const QString path = PrintProjectData::SaveProjectXMLDataInHTML(context);
    QCOMPARE(path, folder_->Path() + QStringLiteral("/projects/Plant.html"));
    const QByteArray bytes = ReadAll(path);
    QVERIFY(bytes.contains("charset=utf-8"));
    QVERIFY(
        bytes.contains("Stra\xc3\x9f"
                       "e"));
    QVERIFY(bytes.contains("<META content='Trellan' name=GENERATOR>"));
    // The closing line end belongs to the file and not to the text of BuildReport, which is why
    // the layout test adds it to its expected bytes.
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(boxes_->shown.isEmpty());
  }

  void projectsThatGiveNoReport_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("other root") << QByteArray("<RQ_PROFIBUS_CONFIGURATION/>")
                                << "The file is not a project file of this program.";
    QTest::newRow("not XML") << QByteArray("<ZEP_PROFIBUS_CONFIGURATION>") << "The project file could not be opened.";
    // A file with no root element ends without a report and also without a message, unlike a
    // damaged one. The empty message text in this row stands for that.
    QTest::newRow("no document element") << QByteArray("<!-- nothing -->") << "";
  }
  void projectsThatGiveNoReport() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    PrintProjectData::Context context;
    context.projectPath = WriteProject(QStringLiteral("Bad.xml"), text);
    QCOMPARE(PrintProjectData::SaveProjectXMLDataInHTML(context), QString());
    QVERIFY(!QFile::exists(folder_->Path() + QStringLiteral("/projects/Bad.html")));
    if (message.isEmpty()) {
      QVERIFY(boxes_->shown.isEmpty());
    } else {
      QCOMPARE(boxes_->shown.size(), 1);
      QCOMPARE(boxes_->shown[0].text, message);
      QCOMPARE(boxes_->shown[0].style, MsgCritical);
    }
  }

  void noProjectFileNoReportNoMessage() {
    QCOMPARE(PrintProjectData::SaveProjectXMLDataInHTML(PrintProjectData::Context()), QString());
    PrintProjectData::Context missing;
    missing.projectPath = folder_->Path() + QStringLiteral("/projects/Missing.xml");
    QCOMPARE(PrintProjectData::SaveProjectXMLDataInHTML(missing), QString());
    // Counted after both runs: the one message comes from the missing file, so the run without a
    // project path was silent.
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, QStringLiteral("The project file could not be opened."));
  }

  // Files of the plain layout are written a master system at a time, others
  // from the whole document: the file written is the document of the whole
  // file either way, and a file that is not well-formed anywhere gives the
  // failure's message and no report (and no temporary file left).
  void reportFileIsTheWholeDocumentWhateverTheLayout_data() {
    QTest::addColumn<QByteArray>("text");
    const QByteArray bus1 =
        "<PROFIBUS BusNo=\"0\"><Master><Name Value=\"M1\"/><PB_Name Value=\"Line &amp; 1\"/>"
        "<Slave><Address Value=\"3\"/><Name Value=\"St\xc3\xa4tion\"/></Slave></Master></PROFIBUS>";
    const QByteArray bus2 =
        "<PROFIBUS BusNo=\"1\"><Master><Name Value=\"M2\"/>"
        "<Slave><Address Value=\"4\"/><Name Value=\"x\"/></Slave></Master></PROFIBUS>";
    QTest::newRow("saved by the program") << ReadAll(SourceData(QStringLiteral("Line1.xml")));
    // The PROFIBUS inside Other is not a child of the root and so is no bus, and the end tag
    // inside the comment ends nothing. Markup, text and other elements around the buses must not
    // change the report.
    QTest::newRow("two buses, markup around them")
        << "<?xml version=\"1.0\" encoding='utf-8'?>\r\n<!-- head -->\n<ZEP_PROFIBUS_CONFIGURATION>\n"
           "<GSDPathName Value=\"/c\"/><?pi x?>" +
               bus1 + "<!-- </PROFIBUS> between -->text<Other><PROFIBUS BusNo=\"5\"/></Other>" + bus2 +
               "<PROFIBUS BusNo=\"2\"/></ZEP_PROFIBUS_CONFIGURATION>\n<!-- tail -->\n";
    // A search for the plain end tag would cut this bus off inside its comment and lose its
    // master. The CDATA row sets the same trap in another form.
    QTest::newRow("end tag in a comment of a bus")
        << "<ZEP_PROFIBUS_CONFIGURATION>" + bus1 +
               "<PROFIBUS BusNo=\"1\"><!-- </PROFIBUS> --><Master><Name Value=\"M2\"/></Master></PROFIBUS>" + bus2 +
               "</ZEP_PROFIBUS_CONFIGURATION>";
    QTest::newRow("end tag in CDATA of a bus")
        << "<ZEP_PROFIBUS_CONFIGURATION><PROFIBUS><Master><![CDATA[</PROFIBUS>]]><Name Value=\"M\"/></Master>"
           "</PROFIBUS>" +
               bus2 + "</ZEP_PROFIBUS_CONFIGURATION>";
    QTest::newRow("bus inside a bus") << QByteArray(
        "<ZEP_PROFIBUS_CONFIGURATION><PROFIBUS><Master><Name Value=\"A\"/>"
        "</Master><PROFIBUS><Master><Name Value=\"B\"/></Master></PROFIBUS>"
        "</PROFIBUS></ZEP_PROFIBUS_CONFIGURATION>");
    QTest::newRow("document type") << "<!DOCTYPE ZEP_PROFIBUS_CONFIGURATION><ZEP_PROFIBUS_CONFIGURATION>" + bus1 +
                                          "</ZEP_PROFIBUS_CONFIGURATION>";
    QTest::newRow("byte order mark") << "\xef\xbb\xbf<ZEP_PROFIBUS_CONFIGURATION>" + bus1 +
                                            "</ZEP_PROFIBUS_CONFIGURATION>";
    // The byte \xdf is not valid UTF-8 on its own. It becomes the right letter only if the
    // declared encoding is followed, and the report then holds it as UTF-8.
    QTest::newRow("Latin-1 declared") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ZEP_PROFIBUS_CONFIGURATION>"
        "<PROFIBUS><Master><Name Value=\"Stra\xdf"
        "e\"/></Master></PROFIBUS></ZEP_PROFIBUS_CONFIGURATION>");
    // The first bus is sound and can be written before the fault is met, so what was begun must be
    // dropped when the second bus fails.
    QTest::newRow("second bus not well-formed") << "<ZEP_PROFIBUS_CONFIGURATION>" + bus1 +
                                                       "<PROFIBUS><Master><Name Value=\"M2\"></Master></PROFIBUS>" +
                                                       bus2 + "</ZEP_PROFIBUS_CONFIGURATION>";
    QTest::newRow("tail not well-formed")
        << "<ZEP_PROFIBUS_CONFIGURATION>" + bus1 + "<Open></ZEP_PROFIBUS_CONFIGURATION>";
    QTest::newRow("other root") << "<RQ_PROFIBUS_CONFIGURATION>" + bus1 + "</RQ_PROFIBUS_CONFIGURATION>";
    QTest::newRow("root not closed") << "<ZEP_PROFIBUS_CONFIGURATION>" + bus1;
  }
  void reportFileIsTheWholeDocumentWhateverTheLayout() {
    QFETCH(QByteArray, text);
    PrintProjectData::Context context;
    context.projectPath = WriteProject(QStringLiteral("Plant.xml"), text);
    context.gsdPath = QStringLiteral("/catalog");
    // Stays empty if the text does not parse or has another root. Below, that is the sign that a
    // message and no report are expected.
    QByteArray expected;
    pugi::xml_document document;
    if (document.load_buffer(text.constData(), static_cast<size_t>(text.size())) &&
        qstrcmp(document.document_element().name(), "ZEP_PROFIBUS_CONFIGURATION") == 0) {
      ReportLabels labels;
      labels.Load(false);
      // The reference is always the report of the fully parsed document, so a file written piece
      // by piece must agree with it byte for byte.
      expected = PrintProjectData::BuildReport(document, context, labels).toUtf8() + "\r\n";
    }
    const QString path = PrintProjectData::SaveProjectXMLDataInHTML(context);
    const QStringList files = QDir(folder_->Path() + QStringLiteral("/projects")).entryList(QDir::Files);
    if (expected.isEmpty()) {
      QCOMPARE(path, QString());
      QCOMPARE(boxes_->shown.size(), 1);
      // The project file alone may be left: no report and no partly written file of another name.
      QCOMPARE(files, QStringList{QStringLiteral("Plant.xml")});
    } else {
      QCOMPARE(path, folder_->Path() + QStringLiteral("/projects/Plant.html"));
      QCOMPARE(ReadAll(path), expected);
      QVERIFY(boxes_->shown.isEmpty());
      // The listing is sorted by name, QDir's default, so the report stands before the project.
      QCOMPARE(files, (QStringList{QStringLiteral("Plant.html"), QStringLiteral("Plant.xml")}));
      // The text handed on as it is written (and handed on again from its
      // beginning where the file is written as a whole after all) is the
      // file's.
      ReportLabels labels;
      labels.Load(false);
      Collected sink;
      QCOMPARE(PrintProjectData::Write(context, labels, sink), ReportOutcome::kDone);
      // The closing line end is part of `expected`, so the sink must be handed that as well.
      QCOMPARE(sink.text.toUtf8(), expected);
    }
  }

  // A run cancelled at any place stops there and writes nothing: the report
  // before stays as it was, and no part of the new one is left beside it.
  void aCancelledRunLeavesTheReportBefore_data() {
    QTest::addColumn<int>("texts");
    QTest::addColumn<int>("slaves");
    // The head is handed on as one text and each of the three master systems as one more, so 1
    // stops after the head, 2 after the first master system and 4 after the last. The unused limit
    // is -1.
    QTest::newRow("after the head") << 1 << -1;
    QTest::newRow("after the first master system") << 2 << -1;
    // Each master system has five slaves, so two shares of work end inside the first one, before
    // its text is complete.
    QTest::newRow("between two slaves") << -1 << 2;
    QTest::newRow("after the last master system") << 4 << -1;
  }
  void aCancelledRunLeavesTheReportBefore() {
    QFETCH(int, texts);
    QFETCH(int, slaves);
    QByteArray text = "<ZEP_PROFIBUS_CONFIGURATION>";
    for (int bus = 0; bus < 3; ++bus) {
      text += "<PROFIBUS><Master><Name Value=\"M" + QByteArray::number(bus) + "\"/>";
      for (int slave = 3; slave < 8; ++slave)
        text += "<Slave><Address Value=\"" + QByteArray::number(slave) + "\"/></Slave>";
      text += "</Master></PROFIBUS>";
    }
    text += "</ZEP_PROFIBUS_CONFIGURATION>";
    PrintProjectData::Context context;
    context.projectPath = WriteProject(QStringLiteral("Plant.xml"), text);
    folder_->Write(QStringLiteral("projects/Plant.html"), "the report before");
    ReportLabels labels;
    labels.Load(false);
    Collected sink;
    sink.cancelAfterTexts = texts;
    sink.cancelAfterDone = slaves;
    QCOMPARE(PrintProjectData::Write(context, labels, sink), ReportOutcome::kCancelled);
    // Exact counts show that the run asked right after the step in question and did nothing more;
    // a run that noticed later would have counted further.
    if (slaves > 0) QCOMPARE(sink.done, slaves);
    if (texts > 0) QCOMPARE(sink.texts, texts);
    QCOMPARE(ReadAll(folder_->Path() + QStringLiteral("/projects/Plant.html")), QByteArray("the report before"));
    QCOMPARE(QDir(folder_->Path() + QStringLiteral("/projects")).entryList(QDir::Files),
             (QStringList{QStringLiteral("Plant.html"), QStringLiteral("Plant.xml")}));
  }

  // The walk finds exactly the root's PROFIBUS elements of a plain file, and
  // refuses a layout it could misread, whatever the pieces it reads the file
  // in (a piece may end inside any markup it looks for).
  void walkFindsTheMasterSystemsOfPlainFiles_data() {
    QTest::addColumn<int>("piece");
    // With pieces of one byte a boundary falls inside every tag, comment and CDATA mark; the
    // largest piece takes the whole text at once. The result must not depend on it.
    for (const int piece : {1, 2, 3, 5, 8, 64, 1 << 20}) QTest::addRow("pieces of %d bytes", piece) << piece;
  }
  void walkFindsTheMasterSystemsOfPlainFiles() {
    QFETCH(int, piece);
    // Holds things that look like markup but are not: a > inside an attribute value, a PROFIBUS
    // one level too deep, one inside CDATA and the start of an end tag inside a value. Three true
    // children of the root remain.
    const std::string file =
        "<?xml version=\"1.0\"?><!-- a --><R><G Value=\"a>b\"/><PROFIBUS N='1'><M/></PROFIBUS>\n"
        "<X><PROFIBUS/></X><![CDATA[<PROFIBUS>]]><PROFIBUS/><PROFIBUS><A V=\"</PROFIBU\"/></PROFIBUS></R>\n";
    MasterSystemWalk walk(ReaderOf(file), static_cast<size_t>(piece));
    QVERIFY(walk.Next() == MasterSystemWalk::Step::kMasterSystem);
    QVERIFY(walk.rootName() == "R");
    // A span is half open: begin is the first byte of the element and end the one after its last,
    // so the length is end - begin.
    const auto text = [&file](MasterSystemWalk::Span span) { return file.substr(span.begin, span.end - span.begin); };
    QVERIFY(text(walk.span()) == "<PROFIBUS N='1'><M/></PROFIBUS>");
    QVERIFY(walk.Next() == MasterSystemWalk::Step::kMasterSystem);
    QVERIFY(text(walk.span()) == "<PROFIBUS/>");
    QVERIFY(walk.Next() == MasterSystemWalk::Step::kMasterSystem);
    QVERIFY(text(walk.span()) == "<PROFIBUS><A V=\"</PROFIBU\"/></PROFIBUS>");
    QVERIFY(walk.Next() == MasterSystemWalk::Step::kEnd);
    // Asking again after the end is allowed and gives the end again.
    QVERIFY(walk.Next() == MasterSystemWalk::Step::kEnd);
    // What is outside is the file with just the found elements cut out, the nested and the CDATA
    // one kept. It is compared after the end was reached, when the closing tag of the root has
    // been passed too.
    QVERIFY(walk.outside() == std::string("<?xml version=\"1.0\"?><!-- a --><R><G Value=\"a>b\"/>\n"
                                          "<X><PROFIBUS/></X><![CDATA[<PROFIBUS>]]></R>\n"));

    for (const char* notPlain :
         {"<!DOCTYPE R><R><PROFIBUS/></R>", "\xef\xbb\xbf<R><PROFIBUS/></R>",
          "<?xml encoding=\"latin1\"?><R><PROFIBUS/></R>", "<R><PROFIBUS/></R>text", "<R><PROFIBUS/><![CDATA[x]]>",
          "<R><PROFIBUS>", "<R><PROFIBUS></PROFIBU", "<R/>", "<R></R><S></S>", "<R><A Value=\"x/></R>", "<?xml", ""}) {
      const std::string bad(notPlain);
      MasterSystemWalk walkBad(ReaderOf(bad), static_cast<size_t>(piece));
      // Walked to its end since the trouble may lie behind elements already found: in
      // "<R><PROFIBUS/></R>text" it follows the root. A caller can therefore be refused after it
      // has used some spans, and must then be able to start over.
      MasterSystemWalk::Step step = walkBad.Next();
      while (step == MasterSystemWalk::Step::kMasterSystem) step = walkBad.Next();
      QVERIFY2(step == MasterSystemWalk::Step::kNotPlain, notPlain);
    }
  }

  // Another program changes the project file while its report is being
  // written, between two master systems or after the last: no report comes of
  // it (its parts would come from two versions of the file), the old report
  // stays, and the message says why. The file is larger than the pieces the
  // walk reads, so a cut reaches parts not yet read.
  void aFileChangedWhileItsReportIsWrittenGivesAMessage_data() {
    QTest::addColumn<QString>("change");
    // The number of master systems written when the change is made; there are three, so 3 means
    // after the last.
    QTest::addColumn<int>("after");
    QTest::newRow("cut inside the next master system") << "cut" << 1;
    QTest::newRow("cut to nothing") << "empty" << 1;
    QTest::newRow("cut after the last master system") << "cut" << 3;
    QTest::newRow("grown") << "grow" << 1;
    QTest::newRow("grown after the last master system") << "grow" << 3;
    // The size stays the same here, so comparing sizes would not notice this change.
    QTest::newRow("rewritten in place, same size") << "rewrite" << 2;
    QTest::newRow("saved anew under its name") << "replace" << 1;
  }
  void aFileChangedWhileItsReportIsWrittenGivesAMessage() {
    QFETCH(QString, change);
    QFETCH(int, after);
    // Three master systems of 700 KB each: the file is read in more than one piece.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEP_PROFIBUS_CONFIGURATION>";
    for (int bus = 0; bus < 3; ++bus) {
      text += "<PROFIBUS BusNo=\"" + QByteArray::number(bus) + "\"><Master><Name Value=\"M" + QByteArray::number(bus) +
              "\"/><Comment Value=\"" + QByteArray(700 * 1024, 'c') + "\"/></Master></PROFIBUS>";
    }
    text += "</ZEP_PROFIBUS_CONFIGURATION>\n";
    PrintProjectData::Context context;
    context.projectPath = WriteProject(QStringLiteral("Plant.xml"), text);
    const QString reportPath = folder_->Path() + QStringLiteral("/projects/Plant.html");
    folder_->Write(QStringLiteral("projects/Plant.html"), "the report before");
    {
      // Saved a while ago: a change now is a change of its time as well.
      QFile file(context.projectPath);
      QVERIFY(file.open(QIODevice::ReadWrite));
      // Without this the project would have been written moments before, and a rewrite of the same
      // size might carry the same modification time as the original.
      QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    int changes = 0;
    // Called during the save with the number of master systems written so far. It captures the
    // locals by reference and is removed in cleanup. A QVERIFY that fails in here leaves just this
    // function, not the test.
    PrintProjectData::SetMasterSystemWrittenForTests([&](int written) {
      if (written != after) return;
      ++changes;
      QFile file(context.projectPath);
      if (change == QLatin1String("cut")) {
        // Half of about 2100 KB is about 1050 KB. That lies inside the second master system, which
        // runs from about 700 to 1400 KB.
        QVERIFY(file.resize(text.size() / 2));
      } else if (change == QLatin1String("empty")) {
        QVERIFY(file.resize(0));
      } else if (change == QLatin1String("grow")) {
        QVERIFY(file.open(QIODevice::Append));
        file.write("<!-- more -->\n");
      } else if (change == QLatin1String("rewrite")) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The end tags after the last comment are far shorter than 900 bytes, so the 100 bytes
        // fall inside its value. The file stays well-formed, and parsing it would not show the
        // change.
        QVERIFY(file.seek(text.size() - 1000));
        file.write(QByteArray(100, 'x'));
      } else {
        const QString saved = context.projectPath + QStringLiteral(".new");
        folder_->Write(QStringLiteral("projects/Plant.xml.new"), text);
        // The new file has the same text but is another file under the old name. The system's
        // rename is used because it replaces an existing target, which QFile::rename refuses to
        // do.
        QVERIFY(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(context.projectPath).constData()) ==
                0);
      }
    });
    QCOMPARE(PrintProjectData::SaveProjectXMLDataInHTML(context), QString());
    // Shows that the change was made, and once, so the message below has it as its cause.
    QCOMPARE(changes, 1);
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text,
             QStringLiteral("The project file was changed by another program while the report was being made. The "
                            "report could not be made; the open project is unchanged.\r") +
                 context.projectPath);
    QCOMPARE(boxes_->shown[0].style, MsgCritical);
    QCOMPARE(ReadAll(reportPath), QByteArray("the report before"));
    // The .new file took the project's name, so the listing shows two files again and nothing left
    // over from the report.
    QCOMPARE(QDir(folder_->Path() + QStringLiteral("/projects")).entryList(QDir::Files),
             (QStringList{QStringLiteral("Plant.html"), QStringLiteral("Plant.xml")}));
  }

  void failedWriteIsReportedAndKeepsNothingStale() {
    PrintProjectData::Context context;
    context.projectPath = WriteProject(QStringLiteral("Plant.xml"), OneBus("<Name Value=\"M\"/>"));
    // A folder where the report belongs: the file cannot take its place.
    const QString reportPath = folder_->Path() + QStringLiteral("/projects/Plant.html");
    QVERIFY(QDir().mkpath(reportPath));
    QCOMPARE(PrintProjectData::SaveProjectXMLDataInHTML(context), QString());
    QCOMPARE(boxes_->shown.size(), 1);
    // Start and end are checked apart, which leaves open whether a further text stands between the
    // heading and the path.
    QVERIFY(boxes_->shown[0].text.startsWith(QStringLiteral("The project report could not be written:\r")));
    QVERIFY(boxes_->shown[0].text.endsWith(reportPath));
    // The failed write must not have removed or replaced what stood in its place.
    QVERIFY(QFileInfo(reportPath).isDir());
  }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included here, after the class.
QTEST_MAIN(ReportWriterTest)
#include "test_report_writer.moc"
