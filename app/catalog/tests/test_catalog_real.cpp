// The catalog tree over the real vendors' GSD files, when they are at hand:
// sorted by family and vendor, devices in alphabetical order.
#include "CatalogFixture.h"

class CatalogRealTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CatalogFixture> fx_;

  bool Rebuild(const QString& folder) {
    PbCore::Instance().PBCORE_DeInstallAll();
    return fx_->window->InitializeTreeView(folder);
  }
  QTreeWidgetItem* Root() const { return fx_->catalog->StateForTests().TVRootNode; }
  QTreeWidgetItem* MasterGroup() const { return fx_->tree->topLevelItem(1); }

 private slots:
  void init() {
    if (!HaveRealGsdFiles()) QSKIP(qPrintable(QStringLiteral("no vendors' GSD files at %1/").arg(RealGsdFolder())));
    fx_ = std::make_unique<CatalogFixture>();
    QVERIFY(fx_->StartCatalog() != nullptr);
    QVERIFY(fx_->catalog != nullptr);
  }
  void cleanup() { fx_.reset(); }

  void realGsdFilesByFamilyAndVendor() {
    const QString folder = fx_->FolderWith(QStringLiteral("real"), CatalogFixture::FilesOf(RealGsdFolder()));
    QVERIFY(Rebuild(folder));
    QCOMPARE(fx_->boxes->shown.size(), 0);
    const QStringList categories = ChildTexts(Root());
    for (const char* c : {"Drives", "Controllers", "General", "I/O"}) QVERIFY2(categories.contains(c), c);
    QTreeWidgetItem* drives = Child(Root(), "Drives");
    for (const char* v : {"ABB Oy", "SEW-EURODRIVE"}) QVERIFY2(ChildTexts(drives).contains(v), v);
    QCOMPARE(ChildTexts(Child(drives, "ABB Oy")), (QStringList{"ABB Drives FPBA-01 DP-V0", "ABB Drives RPBA-01"}));
    QCOMPARE(ChildTexts(Child(drives, "SEW-EURODRIVE")), QStringList{"MOVIDRIVE DFP21 (DPV1)"});
    QCOMPARE(ChildTexts(Child(Root(), "Controllers")).size(), 1);
    // Every vendor's devices stand in alphabetical order.
    int devices = 0;
    for (int c = 0; c < Root()->childCount(); ++c) {
      for (int v = 0; v < Root()->child(c)->childCount(); ++v) {
        QStringList texts = ChildTexts(Root()->child(c)->child(v));
        devices += texts.size();
        QStringList sorted = texts;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(texts, sorted);
      }
    }
    QCOMPARE(devices, 10);
    // The real files install without a master: the group stays empty.
    QCOMPARE(MasterGroup()->childCount(), 0);
  }

  // The ten files installed at once: each is named with what became of it,
  // the two revisions of the ET 200S (ident 0x806A) are named with each
  // other, and their entries of one text tell their files apart.
  void realFilesInstalledAtOnceAreReported() {
    PbCore::Instance().PBCORE_DeInstallAll();
    const QString empty = fx_->FolderWith(QStringLiteral("catalog"), {});
    fx_->window->GSDPath = empty;
    QVERIFY(!fx_->window->InitializeTreeView(empty));
    const QStringList files = CatalogFixture::FilesOf(RealGsdFolder());
    QCOMPARE(files.size(), 10);
    fx_->files->answers = {files};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    const QString report = fx_->boxes->shown[0].text;
    for (const QString& file : files)
      QVERIFY2(report.contains(QFileInfo(file).fileName() + QStringLiteral(": installed")), qPrintable(file));
    QVERIFY(report.endsWith(QStringLiteral("10 installed, 0 replaced, 0 kept, 0 not installed.")));
    QVERIFY2(report.contains(QStringLiteral("si02806a.gse: installed\rIts ident number 0x806A is also that of "
                                            "siemens_et200s_im151.gsd.")) ||
                 report.contains(QStringLiteral("siemens_et200s_im151.gsd: installed\rIts ident number 0x806A is "
                                                "also that of si02806a.gse.")),
             qPrintable(report));
    QTreeWidgetItem* first = NodesTagged(fx_->tree, QStringLiteral("Device@si02806a.gse")).value(0);
    QTreeWidgetItem* second = NodesTagged(fx_->tree, QStringLiteral("Device@siemens_et200s_im151.gsd")).value(0);
    QVERIFY(first != nullptr && second != nullptr);
    QVERIFY(first->toolTip(0).contains(QStringLiteral("si02806a.gse")));
    QVERIFY(second->toolTip(0).contains(QStringLiteral("siemens_et200s_im151.gsd")));
  }
};

QTEST_MAIN(CatalogRealTest)
#include "test_catalog_real.moc"
