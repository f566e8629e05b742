// The catalog of 1,000 GSD files (copies of the vendors' files where they are
// at hand, else of our own): how long the tree takes to fill at start-up. A
// figure for the report, not a limit.
#include <QElapsedTimer>

#include "CatalogFixture.h"

class CatalogBench : public QObject {
  Q_OBJECT

 private slots:
  void thousandFiles() {
    CatalogFixture fx;
    QVERIFY(fx.StartCatalog() != nullptr);
    const QString folder = fx.folder.Path() + QStringLiteral("/big");
    QDir().mkpath(folder);
    QStringList real = HaveRealGsdFiles() ? CatalogFixture::FilesOf(RealGsdFolder()) : QStringList();
    if (real.isEmpty()) {
      // The master's file stays out: the group of masters would hold the copies.
      for (const QString& file : CatalogFixture::FilesOf(DemoGsdFolder()) + CatalogFixture::FilesOf(FixtureGsdFolder()))
        if (!file.endsWith(QLatin1String("ZEPF0A1C.GSD"))) real << file;
    }
    QVERIFY(!real.isEmpty());
    for (int i = 0; i < 1000; ++i) {
      const QFileInfo source(real[i % real.size()]);
      QVERIFY(QFile::copy(source.filePath(),
                          folder + QStringLiteral("/%1_%2").arg(i, 4, 10, QLatin1Char('0')).arg(source.fileName())));
    }
    PbCore::Instance().PBCORE_DeInstallAll();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(fx.window->InitializeTreeView(folder));
    const qint64 ms = timer.elapsed();
    int devices = 0;
    QTreeWidgetItem* root = fx.catalog->StateForTests().TVRootNode;
    for (int c = 0; c < root->childCount(); ++c)
      for (int v = 0; v < root->child(c)->childCount(); ++v) devices += root->child(c)->child(v)->childCount();
    QCOMPARE(devices, 1000);
    QCOMPARE(fx.boxes->shown.size(), 0);
    qInfo("catalog of 1000 GSD files filled in %lld ms", ms);
  }
};

QTEST_MAIN(CatalogBench)
#include "test_catalog_bench.moc"
