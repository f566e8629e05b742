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
};

QTEST_MAIN(CatalogRealTest)
#include "test_catalog_real.moc"
