// Catalog and device-bitmap folders filled from the shipped ones, the bitmap
// folder of a catalog folder, and the GSD viewer.
#include <QtTest>

#include "TestFolder.h"
#include "services/AppGlobals.h"
#include "services/GsdFolders.h"
#include "services/GsdViewer.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

// Runs the folder helpers and the GSD viewer on real files, in a test folder that each test makes
// for itself. FilesIn gives the names of the plain files in a folder in sorted order, without
// subfolders, so one comparison shows both what was copied and what was left out. For the viewer,
// the functions that would start a program or the desktop's viewer are replaced by ones that note
// the request, and the settings are loaded again after each change to their file.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

class GsdFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::setApplicationName(QStringLiteral("Trellan")); }
  // Runs after a failed test too. The functions set by the viewer test refer to its local
  // variables and must not stay behind.
  void cleanup() { SetGsdViewerLaunchForTests({}); }

  void shippedGsdFilesAreCopiedByTheirEnding() {
    TestFolder folder;
    const QString shipped = folder.Path() + QStringLiteral("/GSD");
    const QString catalog = folder.Path() + QStringLiteral("/user");
    // The names try out the limits of the ending: ".gs" in either case with up to two more
    // characters is copied, so c.gsdx goes and e.gsdxx does not. In f.gs.bak the letters are
    // there, but not at the end.
    for (const char* name : {"a.gsd", "b.GSE", "c.gsdx", "d.gs", "e.gsdxx", "f.gs.bak", "readme.txt"})
      folder.Write(QStringLiteral("GSD/") + QLatin1String(name), "shipped");
    QDir().mkpath(shipped + QStringLiteral("/sub.gsd"));
    folder.Write(QStringLiteral("user/a.gsd~"), "");  // holds ".GS": already a catalog
    // Without a file name and a target folder the call fills the catalog folder itself.
    CopyGSDFilesInUserGSDPath(QString(), QString(), catalog, shipped);
    QCOMPARE(FilesIn(catalog), QStringList({"a.gsd~"}));

    QFile::remove(catalog + QStringLiteral("/a.gsd~"));
    folder.Write(QStringLiteral("user/notes.txt"), "mine");
    // notes.txt does not make the folder a catalog, so now the shipped files are copied, and the
    // user's own file stays beside them.
    CopyGSDFilesInUserGSDPath(QString(), QString(), catalog, shipped);
    QCOMPARE(FilesIn(catalog), QStringList({"a.gsd", "b.GSE", "c.gsdx", "d.gs", "notes.txt"}));
  }

  void namedFileKeepsAnExistingCopy() {
    TestFolder folder;
    const QString shipped = folder.Path() + QStringLiteral("/GSD");
    const QString catalog = folder.Path() + QStringLiteral("/user");
    const QString target = folder.Path() + QStringLiteral("/target");
    folder.Write(QStringLiteral("GSD/MASTER.GSD"), "shipped");
    folder.Write(QStringLiteral("target/MASTER.GSD"), "own");
    QDir().mkpath(catalog);
    // With a name given, the file goes to the target folder and not to the catalog. The two files
    // differ in content, so the check below can tell which one is there.
    CopyGSDFilesInUserGSDPath(QStringLiteral("MASTER.GSD"), target, catalog, shipped);
    QFile kept(target + QStringLiteral("/MASTER.GSD"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("own"));
    // A name that is a path is not followed out of the shipped folder.
    folder.Write(QStringLiteral("secret.gsd"), "secret");
    // The file does exist one level above the shipped folder, so nothing but the refusal of the
    // path keeps it out of the target.
    CopyGSDFilesInUserGSDPath(QStringLiteral("../secret.gsd"), target, catalog, shipped);
    QCOMPARE(FilesIn(target), QStringList({"MASTER.GSD"}));
  }

  void missingCatalogFolderCopiesNothing() {
    TestFolder folder;
    folder.Write(QStringLiteral("GSD/a.gsd"), "x");
    const QString catalog = folder.Path() + QStringLiteral("/none");
    // The catalog folder is not made on the way: a path that does not exist is left alone.
    CopyGSDFilesInUserGSDPath(QString(), QString(), catalog, folder.Path() + QStringLiteral("/GSD"));
    QVERIFY(!QFileInfo::exists(catalog));
  }

  void bitmapsAreCopiedOnlyIntoAFolderWithoutFiles() {
    TestFolder folder;
    const QString shipped = folder.Path() + QStringLiteral("/Bitmap");
    const QString user = folder.Path() + QStringLiteral("/user/Bitmap");
    folder.Write(QStringLiteral("Bitmap/one.bmp"), "1");
    folder.Write(QStringLiteral("Bitmap/two.png"), "2");
    // A subfolder does not count as a file, so this folder is still taken as empty and gets
    // filled.
    QDir().mkpath(user + QStringLiteral("/old"));
    CopyBitmapFilesInUserGSDPath(user, shipped);
    QCOMPARE(FilesIn(user), QStringList({"one.bmp", "two.png"}));

    QFile::remove(user + QStringLiteral("/one.bmp"));
    // One file is left, so the folder belongs to the user and the bitmap removed from it does not
    // come back.
    CopyBitmapFilesInUserGSDPath(user, shipped);
    QCOMPARE(FilesIn(user), QStringList({"two.png"}));
  }

  void bitmapFolderOfACatalogFolder() {
    TestFolder folder;
    const QString data = folder.Path() + QStringLiteral("/Data");
    const QString catalog = data + QStringLiteral("/GSD");
    QDir().mkpath(catalog);
    // A "Bitmap" folder beside a chosen catalog folder moves into it.
    folder.Write(QStringLiteral("Data/Bitmap/dev.bmp"), "x");
    QCOMPARE(MoveBitmapDirectory(catalog), catalog + QStringLiteral("/Bitmap"));
    QVERIFY(QFileInfo::exists(catalog + QStringLiteral("/Bitmap/dev.bmp")));
    // The folder is moved and not copied: nothing remains at the old place.
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Bitmap")));
    // Present already: used as it is.
    QCOMPARE(MoveBitmapDirectory(catalog), catalog + QStringLiteral("/Bitmap"));
    QVERIFY(QFileInfo::exists(catalog + QStringLiteral("/Bitmap/dev.bmp")));

    // Neither exists: an empty one is made.
    const QString other = folder.Path() + QStringLiteral("/Other/GSD");
    QDir().mkpath(other);
    // "/Bitmap" is simply put behind the given text, so a slash at the end is doubled in the
    // result. The file system reads both as one, and the next check finds the folder under the
    // plain path.
    QCOMPARE(MoveBitmapDirectory(other + QStringLiteral("/")), other + QStringLiteral("//Bitmap"));
    QVERIFY(QFileInfo(other + QStringLiteral("/Bitmap")).isDir());
    QCOMPARE(MoveBitmapDirectory(QString()), QStringLiteral("/Bitmap"));
  }

  void folderNamedByAProjectNeverTakesTheFolderBesideIt() {
    TestFolder folder;
    const QString project = folder.Path() + QStringLiteral("/Shared/GSD");
    QDir().mkpath(project);
    folder.Write(QStringLiteral("Shared/Bitmap/keep.bmp"), "x");
    // With false, the "Bitmap" folder beside the project's catalog folder is left where it is and
    // an empty one is made inside. Other projects may use the shared folder, so its files must
    // stay.
    QCOMPARE(MoveBitmapDirectory(project, false), project + QStringLiteral("/Bitmap"));
    QVERIFY(QFileInfo(project + QStringLiteral("/Bitmap")).isDir());
    QVERIFY(!QFileInfo::exists(project + QStringLiteral("/Bitmap/keep.bmp")));
    QVERIFY(QFileInfo::exists(folder.Path() + QStringLiteral("/Shared/Bitmap/keep.bmp")));
  }

  void viewerFromTheSettings() {
    TestFolder folder;
    folder.WriteLanguage(QStringLiteral("English"),
                         "<Error><ErrRegQueryValue>No viewer.</ErrRegQueryValue>"
                         "<ErrNoGsdViewer>Nothing shows it.</ErrNoGsdViewer></Error>");
    Globals().LanguageName = QStringLiteral("English");
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    QVERIFY(SetTrellanXmlLng());
    QList<QStringList> started;
    QStringList opened;
    // The first function stands for starting a program, the second for the desktop's viewer. Both
    // report success, and the program is put before its arguments so that an entry shows the whole
    // command.
    SetGsdViewerLaunchForTests({[&](const QString& program, const QStringList& arguments) {
                                  started.append(QStringList{program} + arguments);
                                  return true;
                                },
                                [&](const QString& file) {
                                  opened.append(file);
                                  return true;
                                }});
    // Blanks, quotes and a semicolon would break the name apart in a shell; it has to arrive as
    // one piece.
    const QString gsd = folder.Path() + QStringLiteral("/my device \"x\"; rm -rf.gsd");

    // No setting, and an empty one: the desktop's viewer, no box.
    folder.WriteSettings("");
    QVERIFY(SetTrellanXmlDok());
    QCOMPARE(Find_GSD_Viewer(), QString());
    QVERIFY(OpenGsdFileInViewer(gsd));
    folder.WriteSettings("<GSDViewer> </GSDViewer>");
    QVERIFY(SetTrellanXmlDok());
    QVERIFY(OpenGsdFileInViewer(gsd));
    QCOMPARE(opened, QStringList({gsd, gsd}));
    // With neither a program nor a file there is nothing to open: the result is false, and no box
    // appears.
    QVERIFY(!OpenGsdFileInViewer(QString()));
    QCOMPARE(boxes.shown.size(), 0);

    // A program that exists: it gets the file as one argument, whatever the
    // file's name holds.
    folder.Write(QStringLiteral("tools/gsdview"), "#!/bin/sh\n");
    // The file must be executable to count as a viewer that can be run. It is not really started,
    // because the recording function takes its place.
    QFile::setPermissions(folder.Path() + QStringLiteral("/tools/gsdview"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.WriteSettings("<GSDViewer>" + folder.Path().toUtf8() + "/tools/gsdview</GSDViewer>");
    QVERIFY(SetTrellanXmlDok());
    QCOMPARE(Find_GSD_Viewer(), folder.Path() + QStringLiteral("/tools/gsdview"));
    QVERIFY(OpenGsdFileInViewer(gsd));
    // Unlike above, an empty file name is fine when a program is set: the viewer is started with
    // no argument.
    QVERIFY(OpenGsdFileInViewer(QString()));
    QCOMPARE(started, QList<QStringList>({{folder.Path() + QStringLiteral("/tools/gsdview"), gsd},
                                          {folder.Path() + QStringLiteral("/tools/gsdview")}}));
    QCOMPARE(boxes.shown.size(), 0);

    // A program that cannot be run: one box, and the desktop's viewer.
    folder.WriteSettings("<GSDViewer>/no/such/viewer</GSDViewer>");
    QVERIFY(SetTrellanXmlDok());
    // Still true, because the desktop's viewer stepped in. The counts below show it: opened grows
    // to 3, while started stays at 2, so the missing program was not even tried.
    QVERIFY(OpenGsdFileInViewer(gsd));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("No viewer."));
    QCOMPARE(boxes.shown[0].style, int(MsgOkOnly));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Trellan"));
    QCOMPARE(opened.size(), 3);
    QCOMPARE(started.size(), 2);

    // Neither the desktop nor the named program can show the file: a message
    // names the file (and the program), with the error icon, titled with the
    // program's title as the program's other boxes are.
    Globals().AppTitle = QStringLiteral("Ferrix Trellan ");
    SetGsdViewerLaunchForTests(
        {[](const QString&, const QStringList&) { return false; }, [](const QString&) { return false; }});
    boxes.shown.clear();
    folder.WriteSettings("");
    QVERIFY(SetTrellanXmlDok());
    QVERIFY(!OpenGsdFileInViewer(gsd));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, QStringLiteral("Nothing shows it.\r\r") + gsd);
    QCOMPARE(boxes.shown[0].style, int(MsgCritical));
    // The blank at the end of AppTitle does not reach the title of the box.
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Ferrix Trellan"));
    folder.WriteSettings("<GSDViewer>" + folder.Path().toUtf8() + "/tools/gsdview</GSDViewer>");
    QVERIFY(SetTrellanXmlDok());
    QVERIFY(!OpenGsdFileInViewer(gsd));
    // Just one box more: the program exists, so the "No viewer." box is not shown before the one
    // that names program and file.
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[1].text,
             QStringLiteral("Nothing shows it.\r\r") + folder.Path() + QStringLiteral("/tools/gsdview\r") + gsd);
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Ferrix Trellan"));
    // The globals outlive the test, so the title is emptied again.
    Globals().AppTitle.clear();
    SetGsdViewerLaunchForTests({});
  }
};

QTEST_MAIN(GsdFoldersTest)
#include "test_gsdfolders.moc"
