// The engine binding against the built engine library.
#include <QtTest>

#include <functional>
#include <vector>

#include "TestFolder.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"

// Checks the engine binding's loading, text transfer, error reasons and change notices by calling
// the real library. Most tests share PbCore::Instance(), so a handler or override that a test sets
// there has to be taken off again before the test ends. Tests that need a first load, a buffer
// that has not yet grown or a listener of their own build a separate PbCore. Such bindings have
// their own transfer buffer but reach the same engine state: what one adds, or the error it
// leaves, another can read.
class PbCoreTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots. It only sets the path; the library is loaded by
  // the first engine call or by EnsureLoaded.
  void initTestCase() { PbCore::Instance().SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so")); }

  void firstCallLoadsTheLibrary() {
    // A binding's very first call is the one that loads the engine.
    PbCore fresh;
    // Setting the path must not load anything yet, which the IsLoaded check before the first call
    // proves.
    fresh.SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
    QVERIFY(!fresh.IsLoaded());
    QCOMPARE(fresh.PBCORE_GetVersionInfoForDLL(std::string("/no/such/file")), 1);
    QVERIFY(fresh.IsLoaded());
    QCOMPARE(fresh.TransferText(), QStringLiteral("???"));
  }

  void missingLibraryAnswersWithoutACrash() {
    PbCore missing;
    missing.SetLibraryPath(QStringLiteral("/no/such/libpbcore.so"));
    int fatal = 0;
    missing.SetFatalHandler([&](int32_t, const QString&) { ++fatal; });
    // A failed load comes back as the result of the call itself. The fatal handler stays silent,
    // and LoadError keeps the text for the caller to show.
    QCOMPARE(missing.PBCORE_Exit(), int32_t(PBCORE_ERR_LIBRARY_NOT_FOUND));
    QVERIFY(!missing.IsLoaded());
    QVERIFY(!missing.LoadError().isEmpty());
    QCOMPARE(fatal, 0);
  }

  void everyExportResolves() {
    PbCore& core = PbCore::Instance();
    // Loading comes first, so that a library that cannot be opened is reported with its load error
    // and not mistaken for a question of single exports.
    QVERIFY2(core.EnsureLoaded(), qPrintable(core.LoadError()));
    QCOMPARE(core.MissingFunctions(), QStringList());
  }

  void textsCrossAsLatin1() {
    PbCore& core = PbCore::Instance();
    const QString text = QStringLiteral("Grüße ?µ");
    PbcoreText* t = core.SetTransferText(text);
    // The eight characters take one byte each in Latin-1; as UTF-8 the ü, ß and µ would need two
    // each and give 11. The length leaves out the terminating NUL, which therefore stands at
    // data[8].
    QCOMPARE(t->length, 8);
    QVERIFY(t->capacity >= PbCore::kCapacity);
    QCOMPARE(static_cast<unsigned char>(t->data[2]), 0xFCu);
    QCOMPARE(t->data[8], '\0');
    QCOMPARE(core.TransferText(), text);
    // What Latin-1 has not becomes '?', each UTF-16 unit on its own.
    core.SetTransferText(QStringLiteral("a\u20ACb") + QString::fromUcs4(U"\U0001F600"));
    // The euro sign is one UTF-16 unit and gives one '?', while U+1F600 is a surrogate pair and
    // gives two, so five bytes arrive.
    QCOMPARE(core.TransferTextStd(), std::string("a?b??"));
  }

  void longInputTextsAreNotCut() {
    PbCore& core = PbCore::Instance();
    // The first two lengths lie at the edge of the nominal size and just past it; 70000 is also
    // more than a 16-bit length could hold.
    const struct { qsizetype length; } cases[] = {{PbCore::kCapacity}, {PbCore::kCapacity + 1}, {40000}, {70000}};
    for (const auto& c : cases) {
      core.SetTransferText(std::string(static_cast<size_t>(c.length), 'a'));
      QCOMPARE(core.TransferLength(), int32_t(c.length));
      // The capacity must be strictly greater than the length, because the NUL at data[length]
      // needs a byte too: a text of exactly kCapacity characters already needs more than kCapacity
      // bytes.
      QVERIFY(core.TransferCapacity() > c.length);
      QCOMPARE(core.TransferTextStd(), std::string(static_cast<size_t>(c.length), 'a'));
      QCOMPARE(core.Transfer()->data[c.length], '\0');
      // The QString overload converts to Latin-1 first, so it is checked separately from the
      // std::string one at the same lengths.
      core.SetTransferText(QString(c.length, QLatin1Char('b')));
      QCOMPARE(core.TransferText(), QString(c.length, QLatin1Char('b')));
    }
    // Room taken for a huge text is given back for the ordinary ones.
    core.SetTransferText(std::string(3 << 20, 'h'));
    QCOMPARE(core.TransferLength(), int32_t(3 << 20));
    core.SetTransferText(QStringLiteral("short"));
    QCOMPARE(core.TransferText(), QStringLiteral("short"));
    // After 3145728 bytes, a text of five must bring the buffer below 1048576 again, but not below
    // kCapacity, the least room the engine is offered.
    QVERIFY(core.TransferCapacity() >= PbCore::kCapacity && core.TransferCapacity() < (1 << 20));
  }

  void anAnswerLongerThanTheBufferArrivesWhole() {
    // A fresh binding has its first room; the engine's answer is longer.
    PbCore fresh;
    fresh.SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
    const std::string path = "/no/such/" + std::string(40000, 'p') + ".xml";
    // The path is 9 + 40000 + 4 = 40013 characters long. The refused load leaves an error text
    // containing it in the engine, where the second binding fetches it.
    QVERIFY(fresh.PBCORE_LoadXML(path) < 0);
    PbCore other;
    other.SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so"));
    // This binding has carried no text yet, so its buffer is still too small for the answer and
    // has to grow during the call below.
    QVERIFY(other.TransferCapacity() < 40000);
    // Null pointers are passed for the two numbers, as only the text is wanted here.
    other.PBCORE_GetExtErrorInfo(nullptr, nullptr, QString(PbCore::kCapacity, QLatin1Char(' ')));
    // The whole path went in and came back.
    QVERIFY(other.TransferTextStd().find(path) != std::string::npos);
    QVERIFY(other.TransferLength() > 40000);
  }

  void aReportedLengthOutsideTheBufferIsClamped() {
    // The engine writes the used length into the transfer description; a
    // length beyond the buffer (or below zero) must not be read as it stands.
    PbCore& core = PbCore::Instance();
    core.SetTransferText(std::string(PbCore::kCapacity, 'x'));
    // The limit is the capacity the buffer really has now, which is more than kCapacity after a
    // text of that length.
    const auto room = size_t(core.TransferCapacity());
    const struct {
      int32_t reported;
      size_t read;
    } cases[] = {{int32_t(room) + 1, room},
                 {int32_t(room) + 5000, room},
                 {INT32_MAX, room},
                 {-1, 0},
                 {INT32_MIN, 0},
                 {int32_t(room), room},
                 {3, 3}};
    for (const auto& c : cases) {
      // Only the length field is written, as the engine would do it; contents and capacity stay.
      // Both readers must limit it to 0..room: room + 1 reads room bytes, -1 reads none, and 3
      // still reads 3.
      core.Transfer()->length = c.reported;
      QCOMPARE(core.TransferTextStd().size(), c.read);
      QCOMPARE(size_t(core.TransferText().size()), c.read);
    }
  }

  void setupWithAMissingLinkLibrary() {
    PbCore& core = PbCore::Instance();
    int fatal = 0;
    core.SetFatalHandler([&](int32_t, const QString&) { ++fatal; });
    // The text before the '?' names the link library and the text after it is a folder.
    const int32_t rc = core.PBCORE_Setup(QStringLiteral("libnosuchlink.so?/tmp"));
    // This is the same code as for a missing engine library, so the code alone does not tell which
    // one was not found. The extended error text fetched below names it.
    QCOMPARE(rc, int32_t(PBCORE_ERR_LIBRARY_NOT_FOUND));
    QCOMPARE(core.RetVal(), rc);
    QCOMPARE(fatal, 0);
    int32_t log = -1;
    int32_t ext = -1;
    // The binding's own buffer is passed as the text argument, so the answer can be read with
    // TransferText afterwards.
    core.PBCORE_GetExtErrorInfo(&log, &ext, core.Transfer());
    QVERIFY(core.TransferText().contains(QStringLiteral("libnosuchlink.so")));
    // The handler holds a reference to the local counter and sits in the shared instance. Left in
    // place, it could write to a variable that is gone once this test has returned.
    core.SetFatalHandler(nullptr);
  }

  void versionOfTheRunningProgram() {
    PbCore& core = PbCore::Instance();
    core.SetTransferText(QString());
    // The transfer buffer serves both ways: it carries the argument in and holds the answer when
    // the call returns.
    QCOMPARE(core.PBCORE_GetVersionInfoForDLL(core.Transfer()), 1);
    QVERIFY(!core.TransferText().isEmpty());
    // A plain text argument goes through the buffer too.
    QCOMPARE(core.PBCORE_GetVersionInfoForDLL(std::string("/no/such/file")), 1);
    QCOMPARE(core.TransferText(), QStringLiteral("???"));
  }

  void injectedResults() {
    PbCore& core = PbCore::Instance();
    // The override is asked with the export's name. A value replaces the engine's result; nullopt
    // lets the call through to the engine.
    core.SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) == "PBCORE_Exit") return -8;
      return std::nullopt;
    });
    QCOMPARE(core.PBCORE_Exit(), -8);
    core.SetResultOverride(nullptr);
    QCOMPARE(core.PBCORE_Exit(), 0);
  }

  // A refusal shows the reason its own call left: a failure a test injects
  // never reached the engine and has none, so it shows no earlier call's.
  void aRefusalsReasonIsItsOwnCalls() {
    PbCore& core = PbCore::Instance();
    QTemporaryDir work;
    QCOMPARE(core.PBCORE_Setup(QStringLiteral("libqvmlink.so?") + work.path()), 0);
    // No master 17 was added, so the engine itself refuses, and the reason begins with the name of
    // the refused export.
    QCOMPARE(core.PBCORE_RemMaster(17), -20);
    const QString reason = EngineFailureReason(core);
    QVERIFY2(reason.startsWith(QLatin1String("PBCORE_RemMaster")), qPrintable(reason));

    core.SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) == "PBCORE_PasteSlave") return -4;
      return std::nullopt;
    });
    QCOMPARE(core.PBCORE_PasteSlave(1, 3, QString(PbCore::kCapacity, QLatin1Char(' '))), -4);
    // The injected -4 must give an empty reason. Showing the text of the earlier RemMaster refusal
    // would blame the wrong call.
    QCOMPARE(EngineFailureReason(core), QString());
    // A call that succeeds in between leaves the failure as it was.
    QCOMPARE(core.PBCORE_Project_Changed(), 0);
    QCOMPARE(EngineFailureReason(core), QString());
    core.SetResultOverride(nullptr);

    // With the override off, the same refusal reaches the engine again and must give the same
    // reason as the first time.
    QCOMPARE(core.PBCORE_RemMaster(17), -20);
    QCOMPARE(EngineFailureReason(core), reason);
    core.PBCORE_Exit();
  }

  void aWholeAnswerIsFetchedWithoutRepeatingTheCall() {
    PbCore& core = PbCore::Instance();
    const QString built = BuiltProgramFolder();
    QTemporaryDir work;
    QCOMPARE(core.PBCORE_Setup(QStringLiteral("libqvmlink.so?") + work.path()), 0);
    for (const char* gsd : {"ZEPF0A1C.GSD", "ZEP0B10.GSD"})
      QCOMPARE(core.PBCORE_Install(built + QStringLiteral("/GSD/") + QLatin1String(gsd)), 1);
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")), 1);
    QCOMPARE(core.PBCORE_AddMaster(1, 1, QStringLiteral("Master")), 1);
    // A name at the bound: its walk answer, with the file name, is longer than a buffer.
    const QString longName(PBCORE_TEXT_BOUND, QLatin1Char('n'));
    // The long name stands between two short ones. Were its answer fetched by calling GetNextSlave
    // a second time, the walk would already be at station 5 and station 4 would be missing from
    // the list.
    for (const auto& [address, name] : {std::pair{3, QStringLiteral("A")}, {4, longName}, {5, QStringLiteral("C")}}) {
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B10.GSD")), 0);
      QVERIFY(core.PBCORE_AddSlave(1, address, name) >= 0);
    }
    // The walk moves on at every call: a repeated call would skip a slave.
    PbCore walker;
    // A separate binding is used because the buffer of core has already carried the long name. It
    // still sees the stations added through core, as they live in the engine.
    walker.SetLibraryPath(built + QStringLiteral("/libpbcore.so"));
    QStringList seen;
    int32_t address = 0;
    // Each call writes the station's address and its text, and a negative result ends the walk.
    // The loop body reads both before the next call overwrites them.
    for (int32_t rc = walker.PBCORE_GetFirstSlave(1, &address, QString(PbCore::kCapacity, QLatin1Char(' '))); rc >= 0;
         rc = walker.PBCORE_GetNextSlave(&address, QString(PbCore::kCapacity, QLatin1Char(' '))))
      seen << QStringLiteral("%1 ").arg(address) + walker.TransferText();
    QCOMPARE(seen, QStringList({QStringLiteral("3 A@ZEP0B10.GSD"),
                                QStringLiteral("4 ") + longName + QStringLiteral("@ZEP0B10.GSD"),
                                QStringLiteral("5 C@ZEP0B10.GSD")}));
    QCOMPARE(core.PBCORE_RemMaster(1), 1);
    core.PBCORE_Exit();
  }

  // The calls that may change a master system are told once they have
  // returned, refused or not; reads, walks and injected results are not.
  void changesAreToldOnceTheCallHasReturned() {
    PbCore core;
    const QString built = BuiltProgramFolder();
    core.SetLibraryPath(built + QStringLiteral("/libpbcore.so"));
    std::vector<int32_t> told;  // the result the caller sees, as the listener finds it
    // The listener reads RetVal at the moment it is told. A notice sent before the result was
    // stored would record the previous call's value and fail the comparisons below.
    core.SetChangeListener([&] { told.push_back(core.RetVal()); });
    const auto blanks = [] { return QString(PbCore::kCapacity, QLatin1Char(' ')); };
    QTemporaryDir work;
    QCOMPARE(core.PBCORE_Setup(QStringLiteral("libqvmlink.so?") + work.path()), 0);
    // Notices from the setup are dropped, as they are not part of what is checked.
    told.clear();

    QCOMPARE(core.PBCORE_Install(built + QStringLiteral("/GSD/ZEPF0A1C.GSD")), 1);
    QCOMPARE(core.PBCORE_Install(built + QStringLiteral("/GSD/ZEP0B10.GSD")), 1);
    QCOMPARE(told.size(), 2);
    told.clear();
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")), 1);
    QCOMPARE(core.PBCORE_AddMaster(1, 1, QStringLiteral("Master")), 1);
    // The selection of the device file came after the last clear as well, so this also proves that
    // selecting tells nothing: only the 1 of AddMaster is there.
    QCOMPARE(told, std::vector<int32_t>{1});
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B10.GSD")), 0);
    QVERIFY(core.PBCORE_AddSlave(1, 3, QStringLiteral("IO")) >= 0);
    // The slave property, module and RemSlave calls below take no station address; they work on
    // the slave made active here.
    QCOMPARE(core.PBCORE_SetActiveSlave(1, 3), 0);
    int32_t address = 0;
    told.clear();

    struct Case {
      const char* what;
      std::function<int32_t()> call;
      bool changes;
    };
    // The order matters, as the cases run one after another on the same engine state. The slave is
    // removed last because the cases before it need it. Reading and setting share one export, so
    // its mode argument must decide whether the listener is told.
    const std::vector<Case> cases = {
        {"a master property read",
         [&] { return core.PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_GET, blanks()); }, false},
        {"a master property set",
         [&] { return core.PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_SET, QStringLiteral("Line")); },
         true},
        {"a refused set",
         [&] { return core.PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QStringLiteral("99")); },
         true},
        {"a slave property read",
         [&] { return core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, blanks()); }, false},
        {"a slave property set",
         [&] { return core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, QStringLiteral("IO 3")); },
         true},
        {"a memory place read", [&] { return core.PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_GET, &address); }, false},
        {"a memory place set", [&] { return core.PBCORE_GetSetModuleDPRBase(1, OUTPUT_DPR_SET, &address); }, true},
        {"the station walk", [&] { return core.PBCORE_GetFirstSlave(1, &address, blanks()); }, false},
        {"the mark walk",
         [&] {
           int32_t station = 0;
           int32_t module = 0;
           return core.PBCORE_GetFirstMark(1, &station, &module, blanks());
         },
         false},
        {"a module added", [&] { return core.PBCORE_AddSlaveModule(2, 1); }, true},
        {"a slave removed", [&] { return core.PBCORE_RemSlave(); }, true},
    };
    for (const Case& c : cases) {
      told.clear();
      const int32_t rc = c.call();
      // A changing call must tell exactly once, with the very result its caller got, even a
      // refusal. The result itself is not judged here, so a failing call passes if its notice is
      // right.
      QVERIFY2(told == (c.changes ? std::vector<int32_t>{rc} : std::vector<int32_t>{}), c.what);
    }

    // A result a test injects never reached the engine.
    core.SetResultOverride([](const char*) -> std::optional<int32_t> { return 1; });
    told.clear();
    // The injected 1 looks like a successful removal, yet no notice may come. The master is in
    // fact still there, as the real removal below also returns 1.
    core.PBCORE_RemMaster(1);
    QVERIFY(told.empty());
    core.SetResultOverride(nullptr);
    QCOMPARE(core.PBCORE_RemMaster(1), 1);
    QCOMPARE(told, std::vector<int32_t>{1});
    core.PBCORE_Exit();
  }
};

QTEST_MAIN(PbCoreTest)
#include "test_pbcore.moc"
