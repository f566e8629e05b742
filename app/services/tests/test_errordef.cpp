// Central error reporting: the box of every engine code, the text of a failed
// exchange, the picture box and the fatal path.
#include <QtTest>

#include "TestFolder.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Processes.h"

namespace {

// Runs the error reporting with a language document in which each text is its own key in brackets,
// so a wrong text in a box tells which key it came from. These keys feed LanguageWithKeys, init
// loads the document before each test, and the scripted message boxes hand out queued answers and
// record what was shown. The engine object, the globals and the process control outlive a single
// test, so a test that changes them has to put them back or rely on init to do so.
const QStringList kErrorKeys = {"ErrorGeneral",
                                "ErrDPROutOfSpace",
                                "ErrDPRNoAdd",
                                "ErrBusAddrExist",
                                "ErrElemetNotExist",
                                "ErrSlaveSync",
                                "ErrSlaveFreeze",
                                "ErrGroupSyncFreeze",
                                "ErrExistRefRem",
                                "ErrQVSPath",
                                "ErrTagExist",
                                "ErrCRC",
                                "ErrMasterExist",
                                "ErrSlavePropGroup",
                                "ErrGSDNotExist",
                                "ErrAddSlaveModule",
                                "ErrAddrOutsideIOData",
                                "ErrMasterDontSuppBaudrate",
                                "ErrSlaveDontSuppBaudrate",
                                "ErrBaudrate",
                                "ErrBVTitelDouble",
                                "ErrGSDNotComplete",
                                "ErrGSDRuntime",
                                "ErrGSDRuntime1",
                                "ErrGSDRuntime2",
                                "ErrGSDRuntimeTitel",
                                "ErrGSDNoModules",
                                "ErrMAX_USER_DATA_LEN_EXCEEDED",
                                "ErrMonitorModifyMode",
                                "ErrDownLoad",
                                "ErrDownLoadText",
                                "ErrOffline",
                                "ErrBitmapPath"};

// A language document whose every text names its own key: [Error/ErrCRC].
QByteArray LanguageWithKeys(const QStringList& skip = {}) {
  QByteArray body = "<Error>";
  for (const QString& key : kErrorKeys) {
    // Entries of skip carry their section, as in "Error/ErrCRC", so leaving out a key in one
    // section cannot touch the other.
    if (skip.contains(QStringLiteral("Error/") + key)) continue;
    body += "<" + key.toLatin1() + ">[Error/" + key.toLatin1() + "]</" + key.toLatin1() + ">";
  }
  body += "</Error><HW_Error>";
  QStringList hw = {"ErrInfo", "TPErrOther", "TPErrNoHW", "QVSErrTimeout"};
  // Makes Err0 to Err10. There is no Err11, so the table row with code 11 has no text of its own
  // to show.
  for (int i = 0; i <= 10; ++i) hw << QStringLiteral("Err%1").arg(i);
  for (const QString& key : hw) {
    if (skip.contains(QStringLiteral("HW_Error/") + key)) continue;
    body += "<" + key.toLatin1() + ">[HW_Error/" + key.toLatin1() + "]</" + key.toLatin1() + ">";
  }
  return body + "</HW_Error>";
}

// Gives the text the document holds for a key: "Error/ErrCRC" becomes "[Error/ErrCRC]". The key
// needs its section in front, or it matches nothing.
QString K(const char* key) {
  return QStringLiteral("[") + QLatin1String(key) + QStringLiteral("]");
}

// Stands in for the system's processes, so the fatal path can run inside a test without ending
// anything. It reports itself as process 100 of user 1000 with a fixed program file; the list is
// filled by the test, and requests to end a process are only written down.
class RecordingProcesses : public ProcessControl {
 public:
  std::vector<ProcessEntry> processes;
  QList<pid_t> terminated;
  QList<int> exits;
  std::vector<ProcessEntry> List() override { return processes; }
  pid_t SelfPid() override { return 100; }
  uid_t SelfUid() override { return 1000; }
  QString SelfExecutable() override { return QStringLiteral("/opt/trellan/trellan"); }
  bool Terminate(pid_t pid) override {
    terminated << pid;
    return true;
  }
  // Returns to the caller instead of leaving the program, which lets the test look at the records
  // afterwards.
  void ExitSelf(int code) override { exits << code; }
};

}  // namespace

class ErrorDefTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TestFolder> folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

  // Writes the English document into the test's folder and loads it. A test may call it again with
  // keys to skip; the new document then takes the place of the one init loaded. folder_ must exist
  // by then.
  void LoadLanguage(const QStringList& skip = {}) {
    folder_->WriteLanguage(QStringLiteral("English"), LanguageWithKeys(skip));
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
  }

 private slots:
  void init() {
    QApplication::setApplicationName(QStringLiteral("Trellan"));
    folder_ = std::make_unique<TestFolder>();
    // Taken anew before each test, because the tests count the shown boxes from zero.
    boxes_ = &ScriptMessageBoxes();
    LoadLanguage();
    // A test that fails leaves its slot early and may not reach its own clean-up, so the override
    // and the handler are dropped here as well. The handler of the last test refers to that test's
    // local variables and must not be called after it.
    PbCore::Instance().SetResultOverride(nullptr);
    PbCore::Instance().SetFatalHandler(nullptr);
  }
  void cleanup() { folder_.reset(); }

  // One row for each code that has a box of its own, then a few that have none. The codes -8 and
  // -20 are left out because they behave differently and have tests of their own.
  void everyCodeShowsItsBox_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("style");
    const QString general = K("Error/ErrorGeneral");
    const QString group = K("Error/ErrGroupSyncFreeze");
    const QString baud = K("Error/ErrBaudrate");
    // The name of the failed call, passed in by the caller, ends up in the text; this form also
    // serves the codes without a text of their own.
    const QString asGeneral = general + QStringLiteral(" in PBCORE_Call");
    QTest::newRow("-1") << -1 << asGeneral << "Trellan" << 16;
    QTest::newRow("-2") << -2 << K("Error/ErrDPROutOfSpace") << general << 16;
    QTest::newRow("-3") << -3 << K("Error/ErrDPRNoAdd") << general << 16;
    QTest::newRow("-4") << -4 << K("Error/ErrBusAddrExist") << general << 16;
    QTest::newRow("-5") << -5 << K("Error/ErrElemetNotExist") << general << 16;
    QTest::newRow("-6") << -6 << K("Error/ErrSlaveSync") << group << 16;
    QTest::newRow("-7") << -7 << K("Error/ErrSlaveFreeze") << group << 16;
    QTest::newRow("-9") << -9 << K("Error/ErrExistRefRem") << general << 16;
    QTest::newRow("-10") << -10 << K("Error/ErrQVSPath") << general << 16;
    QTest::newRow("-11") << -11 << K("Error/ErrTagExist") << general << 16;
    // The one row whose box asks something: 20 is the 16 of the other error boxes plus 4 for the
    // Yes and No buttons.
    QTest::newRow("-12") << -12 << K("Error/ErrCRC") << general << 20;
    QTest::newRow("-13") << -13 << K("Error/ErrMasterExist") << general << 16;
    QTest::newRow("-14") << -14 << K("Error/ErrSlavePropGroup") << group << 16;
    QTest::newRow("-15") << -15 << K("Error/ErrGSDNotExist") << general << 16;
    QTest::newRow("-16") << -16 << K("Error/ErrAddSlaveModule") << general << 48;
    QTest::newRow("-17") << -17 << K("Error/ErrAddrOutsideIOData") << general << 64;
    QTest::newRow("-18") << -18 << K("Error/ErrMasterDontSuppBaudrate") << baud << 64;
    QTest::newRow("-19") << -19 << K("Error/ErrSlaveDontSuppBaudrate") << baud << 64;
    QTest::newRow("-21") << -21 << K("Error/ErrBVTitelDouble") << general << 64;
    QTest::newRow("-22") << -22 << K("Error/ErrGSDNotComplete") << general << 64;
    // Here the name of the call follows the text directly, with no blank or " in " between them.
    QTest::newRow("-25") << -25 << K("Error/ErrGSDRuntime") + QStringLiteral("PBCORE_Call") << general << 48;
    QTest::newRow("-27") << -27 << K("Error/ErrGSDNoModules") << general << 48;
    QTest::newRow("-28") << -28 << K("Error/ErrMAX_USER_DATA_LEN_EXCEEDED") << general << 48;
    // Codes without a case of their own fall back to the general box. That holds for 0 and for
    // positive numbers too, so a caller must not pass a result that means success.
    for (int code : {-23, -24, -26, -29, -32, -1000, 0, 5})
      QTest::newRow(qPrintable(QStringLiteral("other %1").arg(code))) << code << asGeneral << "Trellan" << 16;
  }
  void everyCodeShowsItsBox() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, style);
    // The answer has to be queued before the call, since the box is answered while
    // ErrorDef_ErrorMessage runs. The other codes only inform and need none.
    if (code == -12) boxes_->answers << MsgAnsYes;
    const int32_t result = ErrorDef_ErrorMessage(code, QStringLiteral("PBCORE_Call"));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, text);
    QCOMPARE(boxes_->shown[0].title, title);
    QCOMPARE(boxes_->shown[0].style, style);
    // 6 is the number of the Yes answer; boxes that only inform give 0.
    QCOMPARE(result, code == -12 ? 6 : 0);
  }

  void masterNumberShowsNothing() {
    // Unlisted codes such as -23 get the general box, so the silence for -20 must be a case of its
    // own and not the fallback.
    QCOMPARE(ErrorDef_ErrorMessage(-20, QStringLiteral("PBCORE_X")), 0);
    QVERIFY(boxes_->shown.isEmpty());
  }

  void checksumQuestionGivesTheAnswer() {
    boxes_->answers << MsgAnsNo;
    // The number of the chosen button goes back to the caller: 7 for No, 6 for Yes.
    QCOMPARE(ErrorDef_ErrorMessage(-12, QString()), 7);
    boxes_->answers << MsgAnsYes;
    QCOMPARE(ErrorDef_ErrorMessage(-12, QString()), 6);
  }

  void missingTextsShowNoBox() {
    LoadLanguage(
        {QStringLiteral("Error/ErrCRC"), QStringLiteral("Error/ErrBaudrate"), QStringLiteral("Error/ErrBitmapPath")});
    boxes_->answers << MsgAnsYes;
    // The result is 0 and not 6 although a Yes is queued, which shows that the question was never
    // put.
    QCOMPARE(ErrorDef_ErrorMessage(-12, QString()), 0);
    // For -18 the text is present and just the title, ErrBaudrate, is missing; that alone is
    // enough to keep the box away.
    QCOMPARE(ErrorDef_ErrorMessage(-18, QString()), 0);
    QVERIFY(boxes_->shown.isEmpty());
    ErrorDef_ErrPicturePath(QStringLiteral("/x.bmp"));
    QVERIFY(boxes_->shown.isEmpty());
  }

  void pictureBoxNamesThePath() {
    ErrorDef_ErrPicturePath(QStringLiteral("/data/Bitmaps/dev.bmp"));
    QCOMPARE(boxes_->shown.size(), 1);
    // The path is joined to the text without a separator, so a blank before it would have to come
    // from the language document.
    QCOMPARE(boxes_->shown[0].text, K("Error/ErrBitmapPath") + QStringLiteral("/data/Bitmaps/dev.bmp"));
    QCOMPARE(boxes_->shown[0].title, K("Error/ErrorGeneral"));
    QCOMPARE(boxes_->shown[0].style, 64);
  }

  void communicationFailureTitleFollowsMonitorMode() {
    // The real engine with no failure recorded: log flag 0, extended code 0.
    PbCore::Instance().SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
    const QString cr = QStringLiteral("\r\r");
    // The global holds a function, not a flag: the mode is asked for when the message is made, so
    // it can change between two calls.
    Globals().MonitorModify = [] { return true; };
    // The result is 7, the same number as a No, although no answer is queued.
    QCOMPARE(ErrorDef_ErrorMessage(-8, QStringLiteral("PBCORE_CfgDownload")), 7);
    Globals().MonitorModify = [] { return false; };
    Globals().DownloadRunning = 1;
    QCOMPARE(ErrorDef_ErrorMessage(-8, QStringLiteral("PBCORE_CfgDownload")), 7);
    QCOMPARE(boxes_->shown.size(), 2);
    QCOMPARE(boxes_->shown[0].title, K("Error/ErrMonitorModifyMode"));
    // Monitor mode decides both the title and the last part of the text, here ErrOffline. Below,
    // with the mode off and a download running, they become ErrDownLoad and Err0.
    QCOMPARE(boxes_->shown[0].text, K("Error/ErrDownLoadText") + cr + K("Error/ErrOffline"));
    QCOMPARE(boxes_->shown[1].title, K("Error/ErrDownLoad"));
    QCOMPARE(boxes_->shown[1].text, K("Error/ErrDownLoadText") + cr + K("HW_Error/Err0"));
    // The shown text stays in the transfer buffer.
    QCOMPARE(PbCore::Instance().TransferText(), boxes_->shown[1].text);
    // A missing title leaves it empty and the box is still shown.
    LoadLanguage({QStringLiteral("Error/ErrDownLoad")});
    QCOMPARE(ErrorDef_ErrorMessage(-8, QString()), 7);
    QCOMPARE(boxes_->shown.size(), 3);
    QCOMPARE(boxes_->shown[2].title, QString());
  }

  void extendedErrorTextComposition_data() {
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("ext");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<int>("download");
    QTest::addColumn<QString>("message");
    const QString cr = QStringLiteral("\r\r");
    // The folder must be the one the test puts into DefaultProjectFolder, because the hint names
    // the log file by its full path.
    const QString hint = K("HW_Error/ErrInfo") + QStringLiteral(" /data/") + QLatin1String(PBCORE_COMM_LOG_NAME);
    const QString head = K("Error/ErrDownLoadText") + cr;
    // Code 0 has no fixed text. Monitor mode is looked at first and gives ErrOffline; without it a
    // running download gives Err0, and otherwise Err1 is used.
    QTest::newRow("0 monitor wins over download") << 0 << 0 << true << 1 << head + K("Error/ErrOffline");
    QTest::newRow("0 download") << 0 << 0 << false << 1 << head + K("HW_Error/Err0");
    QTest::newRow("0 idle") << 0 << 0 << false << 0 << head + K("HW_Error/Err1");
    QTest::newRow("3") << 0 << 3 << true << 0 << K("HW_Error/Err3");
    // Monitor mode adds the offline text to code 5 but not to code 3 in the row above.
    QTest::newRow("5 monitor") << 0 << 5 << true << 0 << K("HW_Error/Err5") + cr + K("Error/ErrOffline");
    QTest::newRow("5 offline") << 0 << 5 << false << 0 << K("HW_Error/Err5");
    QTest::newRow("10") << 0 << 10 << false << 0 << K("HW_Error/Err10");
    // With no text for code 11 the message still gets the line breaks and the hint, so it starts
    // with "\r\r".
    QTest::newRow("11 with log") << 1 << 11 << false << 0 << cr + hint;
    QTest::newRow("7 with log") << 1 << 7 << false << 0 << K("HW_Error/Err7") + cr + hint;
    QTest::newRow("-1") << 0 << -1 << false << 0 << QString();
    // Err4 exists, yet a log flag other than 0 or 1 gives an empty message.
    QTest::newRow("other log flag") << 2 << 4 << false << 0 << QString();
  }
  void extendedErrorTextComposition() {
    QFETCH(int, log);
    QFETCH(int, ext);
    QFETCH(bool, monitor);
    QFETCH(int, download);
    QFETCH(QString, message);
    Globals().DefaultProjectFolder = QStringLiteral("/data");
    Globals().DownloadRunning = static_cast<int16_t>(download);
    // The flag is copied into the function, so the function does not depend on this local variable
    // once the test has returned.
    Globals().MonitorModify = [monitor] { return monitor; };
    QCOMPARE(ErrorDef_ComposeExtErrorText(log, ext), message);
  }

  void missingHintEmptiesTheLoggedMessage() {
    LoadLanguage({QStringLiteral("HW_Error/ErrInfo"), QStringLiteral("HW_Error/Err4")});
    // Err2 is present here; the missing hint alone empties the whole logged message. The last
    // check shows the same code with log flag 0, where no hint is needed and the text comes
    // through.
    QCOMPARE(ErrorDef_ComposeExtErrorText(1, 2), QString());
    QCOMPARE(ErrorDef_ComposeExtErrorText(0, 4), QString());
    QCOMPARE(ErrorDef_ComposeExtErrorText(0, 2), K("HW_Error/Err2"));
  }

  void linkStatusText() {
    // Status 0 leaves the given text untouched; the other two put their own text on a new line
    // after it.
    QCOMPARE(ErrorDef_LinkStatusText(0, QStringLiteral("engine")), QStringLiteral("engine"));
    QCOMPARE(ErrorDef_LinkStatusText(8, QStringLiteral("engine")),
             QStringLiteral("engine\r") + K("HW_Error/TPErrNoHW"));
    QCOMPARE(ErrorDef_LinkStatusText(0x1001, QStringLiteral("e")), QStringLiteral("e\r") + K("HW_Error/QVSErrTimeout"));
  }

  void fatalPathShowsItsBoxAndEndsOnlyOwnInstances() {
    auto control = std::make_unique<RecordingProcesses>();
    // The reference is taken before the control is moved away, because the test still has to read
    // the records. It is used only while that control is installed.
    RecordingProcesses& processes = *control;
    // Just 101 agrees in user and program file without being this process. 103 bears the same name
    // but lies in another folder, so comparing names would end a program that is not ours.
    processes.processes = {
        {100, 1000, "trellan", "/opt/trellan/trellan"},   // this process
        {101, 1000, "trellan", "/opt/trellan/trellan"},   // another instance
        {102, 1001, "trellan", "/opt/trellan/trellan"},   // another user's
        {103, 1000, "trellan", "/home/u/other/trellan"},  // another program file
        {104, 1000, "trellan_helper", "/opt/trellan/trellan_helper"},
    };
    SetProcessControl(std::move(control));
    {
      // A command that keeps the boxes that only inform does not keep this
      // one: the program ends after it.
      const MessageBoxesKept kept;
      // The fatal path does not look for a failure code first: it runs with 0 as well.
      ErrorRuntimeDLL(0, QStringLiteral("PBCORE_GetExtErrorInfo"));
      QCOMPARE(boxes_->shown.size(), 1);
    }
    // Counted again after kept is gone, so a box that was merely put off until then would show up
    // as a second one.
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown[0].text, K("Error/ErrGSDRuntime") + QStringLiteral("\r") + K("Error/ErrGSDRuntime1") +
                                        QStringLiteral(" PBCORE_GetExtErrorInfo\r") + K("Error/ErrGSDRuntime2"));
    QCOMPARE(boxes_->shown[0].title, K("Error/ErrGSDRuntimeTitel"));
    QCOMPARE(boxes_->shown[0].style, 16);
    QCOMPARE(processes.terminated, QList<pid_t>{101});
    QCOMPARE(processes.exits.size(), 1);
    // Any exit code but 0 will do, so that whoever started the program can see that it failed.
    QVERIFY(processes.exits[0] != 0);
    SetProcessControl(nullptr);
  }

  void fatalPathSpeaksWithoutALanguage() {
    // Without a language document there are no texts to look up, yet the user must still learn
    // which call failed. The wording is left open: the test asks for the name of the call and some
    // title.
    CloseTrellanXmlLng();
    auto control = std::make_unique<RecordingProcesses>();
    RecordingProcesses& processes = *control;
    SetProcessControl(std::move(control));
    ErrorRuntimeDLL(-25, QStringLiteral("PBCORE_Setup"));
    QCOMPARE(boxes_->shown.size(), 1);
    QVERIFY(boxes_->shown[0].text.contains(QStringLiteral("PBCORE_Setup")));
    QVERIFY(!boxes_->shown[0].title.isEmpty());
    QCOMPARE(processes.exits.size(), 1);
    SetProcessControl(nullptr);
  }

  void engineExceptionTakesTheFatalPathOnce() {
    QStringList calls;
    PbCore& core = PbCore::Instance();
    // Captures the local variables by reference, hence the reset at the end of the test.
    core.SetFatalHandler([&](int32_t code, const QString& name) {
      calls << QStringLiteral("%1 %2").arg(code).arg(name);
      // The fatal path calls the engine again; a second -25 must not recurse.
      core.PBCORE_Exit();
    });
    // Answers -25 whatever the call is named, so PBCORE_Exit inside the handler fails too. Without
    // a guard, handler and engine would call each other without end.
    core.SetResultOverride([](const char*) { return std::optional<int32_t>(-25); });
    QCOMPARE(core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer()), -25);
    QCOMPARE(core.RetVal(), -25);
    // One entry, carrying the name of the first call: the failure inside the handler is not
    // reported again.
    QCOMPARE(calls, QStringList{QStringLiteral("-25 PBCORE_GetExtErrorInfo")});
    core.SetResultOverride(nullptr);
    core.SetFatalHandler(nullptr);
  }
};

QTEST_MAIN(ErrorDefTest)
#include "test_errordef.moc"
