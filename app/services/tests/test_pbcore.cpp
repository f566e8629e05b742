// The engine binding against the built engine library.
#include <QtTest>

#include "TestFolder.h"
#include "services/PbCore.h"

class PbCoreTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { PbCore::Instance().SetLibraryPath(BuiltProgramFolder() + QStringLiteral("/libpbcore.so")); }

  void firstCallLoadsTheLibrary() {
    // A binding's very first call is the one that loads the engine.
    PbCore fresh;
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
    QCOMPARE(missing.PBCORE_Exit(), int32_t(PBCORE_ERR_LIBRARY_NOT_FOUND));
    QVERIFY(!missing.IsLoaded());
    QVERIFY(!missing.LoadError().isEmpty());
    QCOMPARE(fatal, 0);
  }

  void everyExportResolves() {
    PbCore& core = PbCore::Instance();
    QVERIFY2(core.EnsureLoaded(), qPrintable(core.LoadError()));
    QCOMPARE(core.MissingFunctions(), QStringList());
  }

  void textsCrossAsLatin1() {
    PbCore& core = PbCore::Instance();
    const QString text = QStringLiteral("Grüße ?µ");
    PbcoreText* t = core.SetTransferText(text);
    QCOMPARE(t->length, 8);
    QCOMPARE(t->capacity, PbCore::kCapacity);
    QCOMPARE(static_cast<unsigned char>(t->data[2]), 0xFCu);
    QCOMPARE(t->data[8], '\0');
    QCOMPARE(core.TransferText(), text);
    // What Latin-1 has not becomes '?', each UTF-16 unit on its own.
    core.SetTransferText(QStringLiteral("a\u20ACb") + QString::fromUcs4(U"\U0001F600"));
    QCOMPARE(core.TransferTextStd(), std::string("a?b??"));
  }

  void longTextsAreCutAtTheCapacity() {
    PbCore& core = PbCore::Instance();
    core.SetTransferText(std::string(10000, 'a'));
    QCOMPARE(core.TransferLength(), PbCore::kCapacity);
    QCOMPARE(core.TransferTextStd().size(), size_t(PbCore::kCapacity));
    core.SetTransferText(QString(10000, QLatin1Char('b')));
    QCOMPARE(core.TransferLength(), PbCore::kCapacity);
    QCOMPARE(core.TransferTextStd(), std::string(PbCore::kCapacity, 'b'));
  }

  void aReportedLengthOutsideTheBufferIsClamped() {
    // The engine writes the used length into the transfer description; a
    // length beyond the buffer (or below zero) must not be read as it stands.
    PbCore& core = PbCore::Instance();
    core.SetTransferText(std::string(PbCore::kCapacity, 'x'));
    const struct {
      int32_t reported;
      size_t read;
    } cases[] = {{PbCore::kCapacity + 1, size_t(PbCore::kCapacity)},
                 {PbCore::kCapacity + 5000, size_t(PbCore::kCapacity)},
                 {INT32_MAX, size_t(PbCore::kCapacity)},
                 {-1, 0},
                 {INT32_MIN, 0},
                 {PbCore::kCapacity, size_t(PbCore::kCapacity)},
                 {3, 3}};
    for (const auto& c : cases) {
      core.Transfer()->length = c.reported;
      QCOMPARE(core.TransferTextStd().size(), c.read);
      QCOMPARE(size_t(core.TransferText().size()), c.read);
    }
  }

  void setupWithAMissingLinkLibrary() {
    PbCore& core = PbCore::Instance();
    int fatal = 0;
    core.SetFatalHandler([&](int32_t, const QString&) { ++fatal; });
    const int32_t rc = core.PBCORE_Setup(QStringLiteral("libnosuchlink.so?/tmp"));
    QCOMPARE(rc, int32_t(PBCORE_ERR_LIBRARY_NOT_FOUND));
    QCOMPARE(core.RetVal(), rc);
    QCOMPARE(fatal, 0);
    int32_t log = -1;
    int32_t ext = -1;
    core.PBCORE_GetExtErrorInfo(&log, &ext, core.Transfer());
    QVERIFY(core.TransferText().contains(QStringLiteral("libnosuchlink.so")));
    core.SetFatalHandler(nullptr);
  }

  void versionOfTheRunningProgram() {
    PbCore& core = PbCore::Instance();
    core.SetTransferText(QString());
    QCOMPARE(core.PBCORE_GetVersionInfoForDLL(core.Transfer()), 1);
    QVERIFY(!core.TransferText().isEmpty());
    // A plain text argument goes through the buffer too.
    QCOMPARE(core.PBCORE_GetVersionInfoForDLL(std::string("/no/such/file")), 1);
    QCOMPARE(core.TransferText(), QStringLiteral("???"));
  }

  void injectedResults() {
    PbCore& core = PbCore::Instance();
    core.SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) == "PBCORE_Exit") return -8;
      return std::nullopt;
    });
    QCOMPARE(core.PBCORE_Exit(), -8);
    core.SetResultOverride(nullptr);
    QCOMPARE(core.PBCORE_Exit(), 0);
  }
};

QTEST_MAIN(PbCoreTest)
#include "test_pbcore.moc"
