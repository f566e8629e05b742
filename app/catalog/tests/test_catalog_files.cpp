// Installing and removing GSD files, the catalog folder switch and the
// directory dialog, against the built engine with scripted dialogs and boxes.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <functional>

#include "CatalogFixture.h"
#include "GsdVariants.h"
#include "catalog/ChangeDirForm.h"
#include "services/PbCoreMarks.h"
#include "services/TrellanXml.h"

class CatalogFilesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CatalogFixture> fx_;

  QString CatalogFile(const QString& name) const { return fx_->window->GSDPath + QLatin1Char('/') + name; }
  static QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static bool ReadOnly(const QString& path) { return !(QFile::permissions(path) & QFileDevice::WriteOwner); }
  static bool Installed(const QString& name) {
    return PbCore::Instance().PBCORE_SetCurrentGSD_GetTreeViewPath(name) >= 0;
  }
  // The catalog folder emptied of GSD files (engine and tree too).
  void EmptyCatalog() {
    for (const QString& file : CatalogFixture::FilesOf(fx_->window->GSDPath)) {
      QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      QFile::remove(file);
    }
    PbCore::Instance().PBCORE_DeInstallAll();
    fx_->window->InitializeTreeView(fx_->window->GSDPath);
  }
  QTreeWidgetItem* Node(const QString& tag) const { return NodesTagged(fx_->tree, tag).value(0); }
  // The refusal of a file the open project uses names the way on.
  static QString InUseText() {
    return QStringLiteral("The GSD file is used by the open project. Close the project to replace or remove the file.");
  }
  void RightClick(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
    fx_->tree->scrollToItem(node);
    fx_->catalog->GSDTreeView_MouseUp(fx_->tree->visualItemRect(node).center(), false);
    QCOMPARE(fx_->catalog->StateForTests().GSDPopUpNode, node);
  }

 private slots:
  void init() {
    fx_ = std::make_unique<CatalogFixture>();
    QVERIFY(fx_->StartCatalog() != nullptr);
  }
  void cleanup() {
    ChangeDirForm::SetNamePromptForTests(nullptr);
    fx_.reset();
  }

  void installOneFileIntoAnEmptyCatalog() {
    EmptyCatalog();
    const QString source = FixtureGsdFolder() + QStringLiteral("/rack8.gsd");
    fx_->files->answers = {{source}};
    fx_->boxes->answers = {MsgAnsNo};  // no device picture
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->files->shown.size(), 1);
    QCOMPARE(fx_->files->shown[0].kind, FileDialogRequest::OpenFiles);
    QCOMPARE(fx_->files->shown[0].folder, Globals().UserGSDPath);
    QVERIFY(fx_->window->GsdInstall);
    QCOMPARE(Content(CatalogFile("rack8.gsd")), Content(source));
    QVERIFY(ReadOnly(CatalogFile("rack8.gsd")));
    QVERIFY(Installed(QStringLiteral("rack8.gsd")));
    QTreeWidgetItem* device = Node(QStringLiteral("Device@rack8.gsd"));
    QVERIFY(device != nullptr);
    QCOMPARE(fx_->catalog->StateForTests().TVNewDeviceNode, device);
    // The file names a picture: the question follows a single file.
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral("Device picture"));
    // The next dialog starts in the folder of that file.
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->files->shown[1].folder, FixtureGsdFolder());
    QVERIFY(!fx_->window->GsdInstall);
  }

  void installCommandsOfferSeveralFiles() {
    // Tools > Install and the catalog popup's install entry both open the
    // dialog in which several files can be chosen (cancelled here).
    for (QAction* command : {fx_->window->MenuToolsInstallNewGSDFile, fx_->window->GSDPopUPNewGSDFile}) {
      fx_->files->shown.clear();
      fx_->files->answers.clear();
      command->trigger();
      QCOMPARE(fx_->files->shown.size(), 1);
      QCOMPARE(fx_->files->shown[0].kind, FileDialogRequest::OpenFiles);
    }
  }

  void pictureStepCopiesThePicture() {
    EmptyCatalog();
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    WriteGsdVariant(source + "/pic.gsd", {"3@X", "V", "WithPicture", "PIC01"});
    fx_->folder.Write(QStringLiteral("src/PIC01.bmp"), "BM-picture");
    fx_->files->answers = {{source + "/pic.gsd"}, {source + "/PIC01.bmp"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(0, QString());
    QCOMPARE(fx_->files->shown.size(), 2);
    QCOMPARE(fx_->files->shown[1].fileName, QStringLiteral("PIC01.*"));
    QCOMPARE(fx_->files->shown[1].folder, source);
    QCOMPARE(Content(fx_->window->TrellanBitmapPath + "/PIC01.bmp"), QByteArray("BM-picture"));
    // A second single picture of that name is not replaced.
    WriteGsdVariant(source + "/pic2.gsd", {"3@X", "V", "AlsoWithPicture", "PIC01"});
    fx_->folder.Write(QStringLiteral("src/PIC01.bmp"), "other");
    fx_->files->answers = {{source + "/pic2.gsd"}, {source + "/PIC01.bmp"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(0, QString());
    QCOMPARE(Content(fx_->window->TrellanBitmapPath + "/PIC01.bmp"), QByteArray("BM-picture"));
    QCOMPARE(fx_->boxes->shown.last().text, QStringLiteral("A file of this name already exists."));
  }

  void installSeveralFiles() {
    EmptyCatalog();
    const QStringList sources = CatalogFixture::FilesOf(DemoGsdFolder()) + CatalogFixture::FilesOf(FixtureGsdFolder());
    fx_->files->answers = {sources};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    // No picture question after several files: the report alone.
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgInformation));
    QVERIFY(fx_->boxes->shown[0].text.endsWith(
        QStringLiteral("%1 installed, 0 replaced, 0 kept, 0 not installed.").arg(sources.size())));
    QCOMPARE(CatalogFixture::FilesOf(fx_->window->GSDPath).size(), sources.size());
    QCOMPARE(NodesTagged(fx_->tree, QStringLiteral("Device@meter96.gsd")).size(), 1);
    QCOMPARE(ChildTexts(fx_->catalog->StateForTests().TVRootNode).size(), 4);
  }

  // The catalog stands in one order however its files came in: categories,
  // vendors and devices sorted by text (devices of one text by file), after
  // a rebuild as after installs in any order.
  void catalogOrderIsTheSameWhateverTheOrderOfInstall() {
    const auto outline = [this] {
      QStringList lines;
      const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
        if (depth == 4) return;  // modules stand in the order of their file
        lines << QString(depth, QLatin1Char(' ')) + node->text(0) + QLatin1Char(' ') + Tag(node);
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
      };
      for (int i = 0; i < fx_->tree->topLevelItemCount(); ++i) walk(fx_->tree->topLevelItem(i), 0);
      return lines;
    };
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    // Devices of three categories and two vendors; two files of one device.
    WriteGsdVariant(source + "/a1.gsd", {"3", "Zeta", "Unit", ""});
    WriteGsdVariant(source + "/a2.gsd", {"1", "Alpha", "Drive", ""});
    WriteGsdVariant(source + "/a3.gsd", {"0", "Zeta", "Box", ""});
    WriteGsdVariant(source + "/a4.gsd", {"3", "Alpha", "Unit", ""});
    WriteGsdVariant(source + "/a5.gsd", {"3", "Alpha", "Unit", ""});
    QStringList files = CatalogFixture::FilesOf(source);
    EmptyCatalog();
    fx_->files->answers = {files};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    const QStringList installed = outline();
    QStringList reversed(files.rbegin(), files.rend());
    EmptyCatalog();
    fx_->files->answers = {reversed};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(outline(), installed);
    for (const QString& file : files) QFile::copy(file, CatalogFile(QFileInfo(file).fileName()));
    PbCore::Instance().PBCORE_DeInstallAll();
    fx_->window->InitializeTreeView(fx_->window->GSDPath);
    QCOMPARE(outline(), installed);
    QTreeWidgetItem* root = fx_->catalog->StateForTests().TVRootNode;
    QCOMPARE(ChildTexts(root), (QStringList{"Drives", "General", "I/O"}));
    QCOMPARE(ChildTexts(Child(root, "I/O")), (QStringList{"Alpha", "Zeta"}));
    QTreeWidgetItem* alpha = Child(Child(root, "I/O"), "Alpha");
    QCOMPARE(Tag(alpha->child(0)), QStringLiteral("Device@a4.gsd"));
    QCOMPARE(Tag(alpha->child(1)), QStringLiteral("Device@a5.gsd"));
  }

  void refusedFilesAndNames() {
    EmptyCatalog();
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    fx_->folder.Write(QStringLiteral("src/broken.gsd"), "#Profibus_DP\nVendor_Name = \"X\"\n");
    fx_->folder.Write(QStringLiteral("src/notes.txt"), "x");
    QFile::copy(DemoGsdFolder() + "/ZEP0B10.GSD", source + "/a@b.gsd");
    // One file: its refusal in a box of its own.
    fx_->files->answers = {{source + "/broken.gsd"}};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    // The engine's refusal: the chosen file, the reason and what is wrong on
    // a line of its own; the copy deleted again.
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral("PBCORE_Install failed"));
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgCritical));
    QVERIFY2(fx_->boxes->shown[0].text.startsWith(source + QStringLiteral("/broken.gsd\r\rThe GSD file is ")),
             qPrintable(fx_->boxes->shown[0].text));
    QCOMPARE(fx_->boxes->shown[0].text.count(QLatin1Char('\r')), 3);
    QVERIFY(!QFileInfo::exists(CatalogFile("broken.gsd")));
    fx_->files->answers = {{source + "/notes.txt"}};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown[1].text, QStringLiteral("The file is not a GSD file.\r\rnotes.txt"));
    QCOMPARE(fx_->boxes->shown[1].title, QStringLiteral("The file was not installed."));

    // Several files: one report at the end tells each file and why.
    fx_->boxes->shown.clear();
    fx_->files->answers = {{source + "/broken.gsd", source + "/notes.txt", source + "/a@b.gsd"}};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    const MessageBoxRequest report = fx_->boxes->shown[0];
    QCOMPARE(report.title, QStringLiteral("Install GSD files"));
    QCOMPARE(report.style, int(MsgExclamation));
    const QStringList parts = report.text.split(QStringLiteral("\r\r"));
    QCOMPARE(parts.size(), 4);
    QVERIFY2(parts[0].startsWith(QStringLiteral("broken.gsd: not installed\rThe GSD file is ")), qPrintable(parts[0]));
    QCOMPARE(parts[1], QStringLiteral("notes.txt: not installed\rThe file is not a GSD file."));
    QVERIFY2(parts[2].startsWith(QStringLiteral("a@b.gsd: not installed\r")) && parts[2].contains(QLatin1Char('@')),
             qPrintable(parts[2]));
    QCOMPARE(parts[3], QStringLiteral("0 installed, 0 replaced, 0 kept, 3 not installed."));
    QVERIFY(!QFileInfo::exists(CatalogFile("broken.gsd")));
    QVERIFY(!QFileInfo::exists(CatalogFile("a@b.gsd")));
    QVERIFY(!fx_->window->GsdInstall);
  }

  // A file whose own parameter bytes exceed its Max_User_Prm_Data_Len
  // contradicts itself, and every slave of it would be refused by the bus; an
  // earlier version installed it, and projects made with it must still open:
  // it is installed, and the install says what is wrong with it, in a box for
  // one file and in the report of several.
  void aFileWhoseParameterBytesExceedItsLimitInstallsWithAWarning() {
    EmptyCatalog();
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    QString text = QString::fromLatin1(DemoGsdText());
    text.replace(QRegularExpression(QStringLiteral("(?m)^Max_User_Prm_Data_Len\\s*=.*$")),
                 QStringLiteral("Max_User_Prm_Data_Len = 1"));
    fx_->folder.Write(QStringLiteral("src/ZEP1B10.GSD"), text.toLatin1());
    fx_->files->answers = {{source + "/ZEP1B10.GSD"}};
    fx_->boxes->answers = {MsgAnsOk, MsgAnsNo};  // no device picture
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 2);
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral("Install GSD files"));
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgExclamation));
    const QString warning = LngText("/InstallReport/Contradiction") +
                            QStringLiteral(
                                "\rZEP1B10.GSD: Max_User_Prm_Data_Len 1 is less than the 3 parameter bytes "
                                "every station of the file sends (its own): no station of it can be added, "
                                "and the stations of a project made with it are marked and not downloaded "
                                "until a corrected file is installed");
    QCOMPARE(fx_->boxes->shown[0].text, QStringLiteral("ZEP1B10.GSD\r\r") + warning);
    QCOMPARE(fx_->boxes->shown[1].title, QStringLiteral("Device picture"));
    QVERIFY(QFileInfo::exists(CatalogFile("ZEP1B10.GSD")));
    QVERIFY(Installed(QStringLiteral("ZEP1B10.GSD")));
    QCOMPARE(NodesTagged(fx_->tree, QStringLiteral("Device@ZEP1B10.GSD")).size(), 1);

    // With another file, the report tells it under the file, as a warning.
    fx_->boxes->shown.clear();
    fx_->folder.Write(QStringLiteral("src/ZEP2B10.GSD"), text.toLatin1());
    fx_->files->answers = {{source + "/ZEP2B10.GSD", FixtureGsdFolder() + QStringLiteral("/meter96.gsd")}};
    fx_->boxes->answers = {};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgExclamation));
    const QStringList parts = fx_->boxes->shown[0].text.split(QStringLiteral("\r\r"));
    QCOMPARE(parts.size(), 3);
    QVERIFY2(parts[0].startsWith(QStringLiteral("ZEP2B10.GSD: installed\r") +
                                 warning.left(warning.indexOf(QStringLiteral("ZEP1B10")))),
             qPrintable(parts[0]));
    QCOMPARE(parts[1], QStringLiteral("meter96.gsd: installed"));
    QCOMPARE(parts[2], QStringLiteral("2 installed, 0 replaced, 0 kept, 0 not installed."));
  }

  // A master module's file without its area sizes does not contradict
  // itself: the install says that it lacks them (named) and that no master
  // can be added from it, and installs it, so that the projects made with it open.
  void aMasterFileWithoutAreaSizesInstallsSayingWhatItLacks() {
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    QString text = QString::fromLatin1(DemoGsdText("ZEPF0A1C.GSD"));
    text.remove(QRegularExpression(QStringLiteral("(?m)^Adressing_Size_(Inp|Outp)\\s*=.*$")));
    fx_->folder.Write(QStringLiteral("src/ZEPF1A1C.GSD"), text.toLatin1());
    fx_->files->answers = {{source + "/ZEPF1A1C.GSD"}};
    fx_->boxes->answers = {MsgAnsOk, MsgAnsNo};  // no device picture
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(fx_->boxes->shown.size() >= 1);
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgExclamation));
    const QString shown = fx_->boxes->shown[0].text;
    // The lead says what follows and the way on (the menu's command named in
    // it), the engine's line what the file lacks.
    const QString lead = LngText("/InstallReport/NoMaster");
    QVERIFY2(shown.startsWith(QStringLiteral("ZEPF1A1C.GSD\r\r") + lead.section(QStringLiteral("%1"), 0, 0)),
             qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("\rZEPF1A1C.GSD: the master's GSD file states no Adressing_Size_Inp, "
                                           "Adressing_Size_Outp: no master can be added from it, and a project's "
                                           "values of them stand")),
             qPrintable(shown));
    QVERIFY(!fx_->boxes->shown[0].text.contains(QStringLiteral("contradicts")));
    QVERIFY(Installed(QStringLiteral("ZEPF1A1C.GSD")));
  }

  // Installing several files says what became of each: installed, kept (the
  // replace question answered No), replaced, not installed; a file whose
  // ident number an installed file has too is named with it. Two entries of
  // one device text tell their files apart in their tool tips.
  void installReportTellsEachFileAndSharedIdents() {
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    // Two revisions of the demo's ZEP0B10: the same device and ident number.
    WriteGsdVariant(source + "/ZEP0B10.GSD", {"", "", "", ""});
    WriteGsdVariant(source + "/ZEP0B10R2.GSD", {"", "", "", ""});
    WriteGsdVariant(source + "/ZEP0B10R3.GSD", {"", "", "", ""});
    fx_->folder.Write(QStringLiteral("src/broken.gsd"), "#Profibus_DP\nVendor_Name = \"X\"\n");
    // R3 is in the catalog already: replaced on Yes.
    fx_->files->answers = {{source + "/ZEP0B10R3.GSD"}};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    // One file alone warns of the shared ident in a box (the picture
    // question of the file follows).
    QCOMPARE(fx_->boxes->shown.size(), 2);
    QCOMPARE(fx_->boxes->shown[1].title, QStringLiteral("Device picture"));
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral("Install GSD files"));
    QVERIFY2(fx_->boxes->shown[0].text.startsWith(QStringLiteral("ZEP0B10R3.GSD\r\rIts ident number 0x0B10 is also "
                                                                 "that of ZEP0B10.GSD.")),
             qPrintable(fx_->boxes->shown[0].text));

    fx_->boxes->shown.clear();
    fx_->files->answers = {
        {source + "/ZEP0B10.GSD", source + "/ZEP0B10R2.GSD", source + "/ZEP0B10R3.GSD", source + "/broken.gsd"}};
    fx_->boxes->answers = {MsgAnsNo, MsgAnsYes};  // keep ZEP0B10.GSD, replace R3
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 3);
    const QStringList parts = fx_->boxes->shown[2].text.split(QStringLiteral("\r\r"));
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts[0], QStringLiteral("ZEP0B10.GSD: not installed: the installed file of that name was kept"));
    QCOMPARE(parts[1], QStringLiteral("ZEP0B10R2.GSD: installed\rIts ident number 0x0B10 is also that of "
                                      "ZEP0B10.GSD, ZEP0B10R3.GSD. The catalog shows an entry for each; the tool "
                                      "tip of an entry names its file."));
    QVERIFY2(parts[2].startsWith(QStringLiteral("ZEP0B10R3.GSD: installed, replacing the file of that name\rIts "
                                                "ident number 0x0B10 is also that of ZEP0B10.GSD, ZEP0B10R2.GSD.")),
             qPrintable(parts[2]));
    QVERIFY(parts[3].startsWith(QStringLiteral("broken.gsd: not installed\r")));
    QCOMPARE(parts[4], QStringLiteral("1 installed, 1 replaced, 1 kept, 1 not installed."));
    // The entries of one text name their files.
    QStringList tips;
    for (const char* file : {"ZEP0B10.GSD", "ZEP0B10R2.GSD", "ZEP0B10R3.GSD"}) {
      QTreeWidgetItem* device = Node(QStringLiteral("Device@") + QLatin1String(file));
      QVERIFY2(device != nullptr, file);
      QCOMPARE(device->text(0), Node(QStringLiteral("Device@ZEP0B10.GSD"))->text(0));
      QVERIFY2(device->toolTip(0).endsWith(QStringLiteral("\nGSD file: ") + QLatin1String(file)),
               qPrintable(device->toolTip(0)));
      tips << device->toolTip(0);
    }
    tips.removeDuplicates();
    QCOMPARE(tips.size(), 3);
  }

  // A copy of the master file under another name names the same model: the
  // catalog shows one master entry for the two, and the note of the shared
  // ident number says so and names the file the entry stands for.
  void aMasterCopySaysWhatTheCatalogShows() {
    const QString catalogMaster = CatalogFile("ZEPF0A1C.GSD");
    QVERIFY(QFileInfo::exists(catalogMaster));
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    QVERIFY(QFile::copy(catalogMaster, source + "/ZEPF0A1X.GSD"));
    QTreeWidgetItem* group = fx_->tree->topLevelItem(1);
    QCOMPARE(group->childCount(), 1);
    fx_->files->answers = {{source + "/ZEPF0A1X.GSD"}};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(Installed(QStringLiteral("ZEPF0A1X.GSD")));
    QCOMPARE(group->childCount(), 1);
    QCOMPARE(Tag(group->child(0)).section(QLatin1Char('@'), 1, 1), QStringLiteral("ZEPF0A1C.GSD"));
    QVERIFY(!fx_->boxes->shown.isEmpty());
    const QString text = fx_->boxes->shown[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("ZEPF0A1X.GSD\r\rIts ident number ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" is also that of ZEPF0A1C.GSD. The catalog shows one entry for them, from "
                                          "ZEPF0A1C.GSD; the tool tip of an entry names its file.")),
             qPrintable(text));
    QVERIFY2(group->child(0)->toolTip(0).contains(QStringLiteral("ZEPF0A1C.GSD")),
             qPrintable(group->child(0)->toolTip(0)));
  }

  // The master file without its area sizes makes no master. Files of one
  // model are installed one after another, each a copy of the master file
  // either whole or without its area sizes (ZEPF0A1C.GSD itself is installed
  // over in that form, or kept as the demo catalog has it): whichever of them
  // makes a master and wherever it stands among them (in the order of the
  // installs and of the file names), the catalog's one master entry stands for
  // it once it is installed, and again when the catalog is read at the next
  // start. Each install of a file without the sizes warns that no master can
  // be added from it and names the way on; the note of the shared ident number
  // says which file the entry is.
  void aMasterFileWithoutAreaSizesLeavesTheEntryToACopyThatMakesAMaster_data() {
    // The installs in their order; "+" marks the file that makes a master.
    QTest::addColumn<QStringList>("installs");
    QTest::newRow("two files, the copy installed first") << QStringList{"+ZEPMCOPY.GSD", "ZEPF0A1C.GSD"};
    QTest::newRow("two files, the copy installed after") << QStringList{"ZEPF0A1C.GSD", "+ZEPMCOPY.GSD"};
    QTest::newRow("three files, the first name makes a master, installed second")
        << QStringList{"ZEPF0A1C.GSD", "+ZEPA0A1C.GSD", "ZEPM0A1C.GSD"};
    QTest::newRow("three files, the second name makes a master, kept first")
        << QStringList{"+ZEPF0A1C.GSD", "ZEPA0A1C.GSD", "ZEPM0A1C.GSD"};
    QTest::newRow("three files, the last name makes a master, installed last")
        << QStringList{"ZEPF0A1C.GSD", "ZEPA0A1C.GSD", "+ZEPM0A1C.GSD"};
    QTest::newRow("three files, the last name makes a master, installed first")
        << QStringList{"+ZEPM0A1C.GSD", "ZEPA0A1C.GSD", "ZEPF0A1C.GSD"};
  }
  void aMasterFileWithoutAreaSizesLeavesTheEntryToACopyThatMakesAMaster() {
    QFETCH(QStringList, installs);
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    const QByteArray whole = DemoGsdText("ZEPF0A1C.GSD");
    QString text = QString::fromLatin1(whole);
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("(?m)^Adressing_Size_(Inp|Outp)\\s*=.*\\n"))), 2);
    text.remove(QRegularExpression(QStringLiteral("(?m)^Adressing_Size_(Inp|Outp)\\s*=.*\\n")));
    const QByteArray withoutSizes = text.toLatin1();
    QTreeWidgetItem* group = fx_->tree->topLevelItem(1);
    const auto shownFile = [&group] {
      return group->childCount() == 1 ? Tag(group->child(0)).section(QLatin1Char('@'), 1, 1) : QStringLiteral("?");
    };
    const auto install = [this](const QString& file) {
      fx_->boxes->shown.clear();
      fx_->boxes->answers = {MsgAnsYes, MsgAnsOk, MsgAnsOk, MsgAnsNo, MsgAnsNo};
      fx_->files->answers = {{file}};
      fx_->window->ToolsInstallNewGSD_Click(1, QString());
      QStringList texts;
      for (const MessageBoxRequest& box : fx_->boxes->shown) texts << box.text;
      return texts;
    };
    const QString noMaster =
        LngText("/InstallReport/NoMaster")
            .arg(MenuCaption(QStringLiteral("/InstallNewGSD")), MenuCaption(QStringLiteral("/Tools")));
    QVERIFY(!noMaster.contains(QLatin1String("%")) && noMaster.contains(QLatin1String("Adressing_Size_Inp")));
    const auto oneEntryFrom = [](const QString& file) {
      return QStringLiteral("The catalog shows one entry for them, from %1;").arg(file);
    };

    // The demo catalog's master file makes a master until it is installed over.
    QStringList makers{QStringLiteral("ZEPF0A1C.GSD")};
    QStringList files{QStringLiteral("ZEPF0A1C.GSD")};
    QString maker;
    QString shown = QStringLiteral("ZEPF0A1C.GSD");
    QCOMPARE(shownFile(), shown);
    for (QString name : installs) {
      const bool makes = name.startsWith(QLatin1Char('+'));
      if (makes) name.remove(0, 1);
      if (makes) maker = name;
      // The demo catalog's file as it is.
      if (makes && name == QStringLiteral("ZEPF0A1C.GSD")) continue;
      fx_->folder.Write(QStringLiteral("src/") + name, makes ? whole : withoutSizes);
      // Another installed file of the model: the install notes the shared ident.
      const bool shares = files.size() > (files.contains(name) ? 1 : 0);
      const QStringList texts = install(source + QLatin1Char('/') + name);
      QVERIFY2(Installed(name), qPrintable(name));
      const QString told = texts.join(QLatin1Char('|'));
      if (!files.contains(name)) files << name;
      if (makes) {
        makers << name;
      } else {
        makers.removeAll(name);
        const QStringList warnings = texts.filter(noMaster);
        QVERIFY2(warnings.size() == 1, qPrintable(told));
        QVERIFY2(warnings[0].startsWith(name + QStringLiteral("\r\r") + noMaster + QLatin1Char('\r')),
                 qPrintable(told));
      }
      QVERIFY2(texts.filter(LngText("/InstallReport/Contradiction")).isEmpty(), qPrintable(told));
      // The entry stays while its file makes a master; else it goes to one
      // that does, where one is installed.
      if (!makers.contains(shown) && !makers.isEmpty()) shown = makers.first();
      QVERIFY2(shownFile() == shown, qPrintable(name + QStringLiteral(": ") + shownFile() + QStringLiteral(" shown, ") +
                                                shown + QStringLiteral(" wanted")));
      if (shares) QVERIFY2(!texts.filter(oneEntryFrom(shown)).isEmpty(), qPrintable(told));
      QVERIFY2(texts.filter(QStringLiteral("shows an entry for each")).isEmpty(), qPrintable(told));
    }
    QCOMPARE(shown, maker);
    // Read again at the next start, the catalog shows the same.
    fx_->window->InitializeTreeView(fx_->window->GSDPath);
    group = fx_->tree->topLevelItem(1);
    QCOMPARE(shownFile(), maker);
  }

  // A file whose names a ";" inside their quotes cuts to nothing: the lines
  // are shown and the file goes in only on Yes.
  void namesCutBySemicolonsAreShownBeforeTheInstall() {
    EmptyCatalog();
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    WriteGsdVariant(source + "/cut.gsd", {"", "V &amp; Corp", "Model; 2", ""});
    fx_->files->answers = {{source + "/cut.gsd"}};
    fx_->boxes->answers = {MsgAnsNo};
    fx_->window->ToolsInstallNewGSD_Click(0, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    const MessageBoxRequest question = fx_->boxes->shown[0];
    QCOMPARE(question.title, QStringLiteral("GSD file with empty names"));
    QCOMPARE(question.style, int(MsgYesNo | MsgQuestion));
    QVERIFY2(question.text.startsWith(QStringLiteral("cut.gsd\r\r")), qPrintable(question.text));
    QVERIFY2(question.text.contains(QStringLiteral("\rLine 7, Vendor_Name: Vendor_Name = \"V &amp; Corp\"\r")),
             qPrintable(question.text));
    QVERIFY2(question.text.contains(QStringLiteral("\rLine 8, Model_Name: Model_Name = \"Model; 2\"\r")),
             qPrintable(question.text));
    QVERIFY(question.text.endsWith(QStringLiteral("Install the file all the same?")));
    QVERIFY(!QFileInfo::exists(CatalogFile("cut.gsd")));
    QVERIFY(!Installed(QStringLiteral("cut.gsd")));
    QVERIFY(!fx_->window->GsdInstall);

    // Yes installs it; the device shows under its file name.
    fx_->boxes->shown.clear();
    fx_->files->answers = {{source + "/cut.gsd"}};
    fx_->boxes->answers = {MsgAnsYes, MsgAnsNo};
    fx_->window->ToolsInstallNewGSD_Click(0, QString());
    QVERIFY(Installed(QStringLiteral("cut.gsd")));
    QTreeWidgetItem* device = Node(QStringLiteral("Device@cut.gsd"));
    QVERIFY(device != nullptr);
    QCOMPARE(device->text(0), QStringLiteral("cut.gsd"));
    QCOMPARE(device->parent()->text(0), QStringLiteral("cut.gsd"));

    // A file without such names asks nothing.
    fx_->boxes->shown.clear();
    fx_->files->answers = {{FixtureGsdFolder() + QStringLiteral("/meter96.gsd")}};
    fx_->boxes->answers = {};
    fx_->window->ToolsInstallNewGSD_Click(0, QString());
    QVERIFY(Installed(QStringLiteral("meter96.gsd")));
    for (const MessageBoxRequest& box : fx_->boxes->shown) QVERIFY(box.title != question.title);
  }

  void replaceAnsweredYesAndNo() {
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    WriteGsdVariant(source + "/ZEP0B10.GSD", {"", "", "ZIO renamed", ""});
    const QByteArray old = Content(CatalogFile("ZEP0B10.GSD"));
    // No: nothing replaced, and nothing more asked (no picture question).
    fx_->files->answers = {{source + "/ZEP0B10.GSD"}};
    fx_->boxes->answers = {MsgAnsNo, MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->files->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgYesNo | MsgQuestion));
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral("CopyGSDFile failed"));
    QCOMPARE(fx_->boxes->shown[0].text, QStringLiteral("ZEP0B10.GSD\rA file of this name already exists.\r"
                                                       "Replace the installed file with the chosen one?"));
    QVERIFY(!fx_->window->GsdInstall);
    QCOMPARE(Content(CatalogFile("ZEP0B10.GSD")), old);
    QVERIFY(ReadOnly(CatalogFile("ZEP0B10.GSD")));
    // Yes: the new file replaces the old one, engine entry and node included.
    fx_->boxes->shown.clear();
    fx_->files->answers = {{source + "/ZEP0B10.GSD"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->boxes->shown.size(), 1);  // no picture step after a replacement
    QVERIFY(!fx_->window->GsdInstall);
    QCOMPARE(Content(CatalogFile("ZEP0B10.GSD")), Content(source + "/ZEP0B10.GSD"));
    QVERIFY(ReadOnly(CatalogFile("ZEP0B10.GSD")));
    const QList<QTreeWidgetItem*> nodes = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD"));
    QCOMPARE(nodes.size(), 1);
    QCOMPARE(nodes[0]->text(0), QStringLiteral("ZIO renamed"));
    QVERIFY(!QFileInfo::exists(CatalogFile("ZEP0B10.GSD.replaced")));
  }

  // A project closed, a revised file of an installed file's name installed
  // with Yes to the replacement, the project opened again: it is held to the
  // revised file at once, as after a restart. A name that differs from the
  // installed one only in the case of its letters names the same file: the
  // replacement is asked and the installed file takes the revised content.
  void aProjectOpenedAfterAReplacementReadsTheRevisedFile_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("same name") << QStringLiteral("ZEP0B11.GSD");
    QTest::newRow("other case") << QStringLiteral("zep0b11.gsd");
  }
  void aProjectOpenedAfterAReplacementReadsTheRevisedFile() {
    QFETCH(QString, chosen);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) == 1);
    QCOMPARE(core.PBCORE_AddMaster(1, 1, QStringLiteral("Line")), 1);
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B11.GSD")) == 0);
    QVERIFY(core.PBCORE_AddSlave(1, 5, QStringLiteral("Modular")) >= 0);
    QVERIFY(core.PBCORE_SetActiveSlave(1, 5) >= 0);
    QCOMPARE(core.PBCORE_AddSlaveModule(2, 1), 2);  // an 8-bit input module in slot 1
    QCOMPARE(core.PBCORE_AddSlaveModule(3, 4), 3);  // a 16-bit output module in slot 2
    QVERIFY(MasterSystemMarks(core, 1).empty());
    const QString project = fx_->folder.Path() + QStringLiteral("/projects/plant.xml");
    QDir().mkpath(QFileInfo(project).absolutePath());
    QVERIFY(core.PBCORE_SaveXML(project + QLatin1Char('@') + fx_->window->GSDPath + QStringLiteral("@3.1.0")) >= 0);
    const QString written = core.TransferText();
    QCOMPARE(core.PBCORE_RemMaster(1), 1);

    // The revised file: the input module's configuration byte and an output
    // limit the station's outputs break.
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    QByteArray text = DemoGsdText("ZEP0B11.GSD");
    for (const auto& [from, to] :
         {std::pair{QByteArray("\"DI 8 x DC 24 V\" 0x10"), QByteArray("\"DI 8 x DC 24 V\" 0x13")},
          std::pair{QByteArray("Max_Output_Len      = 64"), QByteArray("Max_Output_Len      = 1")}}) {
      QVERIFY(text.contains(from));
      text.replace(from, to);
    }
    fx_->folder.Write(QStringLiteral("src/") + chosen, text);
    fx_->files->answers = {{source + QLatin1Char('/') + chosen}};
    fx_->boxes->shown.clear();
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(!fx_->boxes->shown.empty());
    QVERIFY2(fx_->boxes->shown.front().text.contains(LngText("/Error/ErrFileAlreadyExist")),
             qPrintable(fx_->boxes->shown.front().text));
    QCOMPARE(Content(CatalogFile("ZEP0B11.GSD")), text);
    QCOMPARE(QDir(fx_->window->GSDPath).entryList({QStringLiteral("zep0b11.gsd")}, QDir::Files),
             QStringList{QStringLiteral("ZEP0B11.GSD")});

    // What the engine reads of the project and the file now.
    const auto reading = [&core, &written] {
      QStringList r;
      if (core.PBCORE_LoadXML(written) != 1) return QStringList{QStringLiteral("not loaded")};
      for (const EngineMark& mark : MasterSystemMarks(core, 1))
        r << QStringLiteral("mark %1/%2: %3").arg(mark.station).arg(mark.moduleNo).arg(mark.reason);
      if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B11.GSD")) == 0) {
        for (int32_t n = core.PBCORE_GetGSDFirstModuleName(1, QString()); n > 0;
             n = core.PBCORE_GetGSDNextModuleName(1, QString()))
          r << QStringLiteral("module ") + core.TransferText();
      }
      r << QStringLiteral("init %1").arg(core.PBCORE_InitMaster(0, 1, -1));
      core.PBCORE_RemMaster(1);
      return r;
    };
    const QStringList replaced = reading();
    QVERIFY2(!replaced.filter(QStringLiteral("mark 5/")).isEmpty(), qPrintable(replaced.join(QLatin1Char('\n'))));
    QVERIFY(replaced.contains(QStringLiteral("module 019@DI 8 x DC 24 V")));

    // As after a restart: the catalog read anew from its folder.
    core.PBCORE_DeInstallAll();
    QVERIFY(fx_->window->InitializeTreeView(fx_->window->GSDPath));
    QCOMPARE(replaced, reading());
  }

  // A revised file of another vendor or model name: the catalog shows the
  // revised file alone, not its former node (nor the folder that held only
  // that node) beside it.
  void replacingAFileShowsTheRevisedNamesAlone() {
    const QString folder = fx_->window->GSDPath;
    WriteGsdVariant(folder + "/SOLO.GSD", {"3@X", "Solo", "One", ""});
    PbCore::Instance().PBCORE_DeInstallAll();
    fx_->window->InitializeTreeView(folder);
    QTreeWidgetItem* io = Child(fx_->catalog->StateForTests().TVRootNode, "I/O");
    QVERIFY(Child(io, "Solo") != nullptr);
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    WriteGsdVariant(source + "/SOLO.GSD", {"3@X", "Solo II", "One", ""});
    fx_->files->answers = {{source + "/SOLO.GSD"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(Content(CatalogFile("SOLO.GSD")), Content(source + "/SOLO.GSD"));
    io = Child(fx_->catalog->StateForTests().TVRootNode, "I/O");
    QVERIFY(Child(io, "Solo") == nullptr);
    QCOMPARE(ChildTexts(Child(io, "Solo II")), QStringList{"One"});
    QCOMPARE(NodesTagged(fx_->tree, QStringLiteral("Device@SOLO.GSD")).size(), 1);

    // A master file: its node goes too; the masters' group stays.
    QTreeWidgetItem* group = fx_->tree->topLevelItem(1);
    QCOMPARE(ChildTexts(group), QStringList{QStringLiteral("Ferrix-M DP Master")});
    QByteArray text = DemoGsdText("ZEPF0A1C.GSD");
    QVERIFY(text.contains("\"Ferrix-M DP Master\""));
    text.replace("\"Ferrix-M DP Master\"", "\"Ferrix-M DP Master II\"");
    fx_->folder.Write(QStringLiteral("src/ZEPF0A1C.GSD"), text);
    fx_->files->answers = {{source + "/ZEPF0A1C.GSD"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(Content(CatalogFile("ZEPF0A1C.GSD")), text);
    QCOMPARE(ChildTexts(group), QStringList{QStringLiteral("Ferrix-M DP Master II")});
    QCOMPARE(group->child(0)->data(0, kRoleTag).toString().section(QLatin1Char('@'), 0, 1),
             QStringLiteral("Master@ZEPF0A1C.GSD"));
  }

  void failedReplacementKeepsTheOldFile() {
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    fx_->folder.Write(QStringLiteral("src/ZEP0B10.GSD"), "#Profibus_DP\nVendor_Name = \"X\"\n");
    const QByteArray old = Content(CatalogFile("ZEP0B10.GSD"));
    fx_->files->answers = {{source + "/ZEP0B10.GSD"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    // The engine refused the new file: the old one is back, installed, shown.
    QCOMPARE(Content(CatalogFile("ZEP0B10.GSD")), old);
    QVERIFY(ReadOnly(CatalogFile("ZEP0B10.GSD")));
    QVERIFY(Installed(QStringLiteral("ZEP0B10.GSD")));
    QCOMPARE(NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD")).size(), 1);
    QVERIFY(!QFileInfo::exists(CatalogFile("ZEP0B10.GSD.replaced")));
  }

  void replacingAFileInUseIsRefused() {
    const QString source = fx_->FolderWith(QStringLiteral("src"), {});
    WriteGsdVariant(source + "/ZEP0B10.GSD", {"", "", "ZIO renamed", ""});
    const QByteArray old = Content(CatalogFile("ZEP0B10.GSD"));
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_DeInstall")) return PBCORE_ERR_GSD_IN_USE;
      return std::nullopt;
    });
    fx_->files->answers = {{source + "/ZEP0B10.GSD"}};
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    // The refusal names the way on, under the title of the install the user
    // asked for (the engine's refusal is that of a removal).
    QCOMPARE(fx_->boxes->shown.last().text, QStringLiteral("ZEP0B10.GSD\r") + InUseText());
    QCOMPARE(fx_->boxes->shown.last().title, LngText("/InstallReport/Title"));
    QVERIFY(fx_->boxes->shown.last().title != LngText("/Question/DeinstallGSDTitle"));
    QCOMPARE(Content(CatalogFile("ZEP0B10.GSD")), old);
    QCOMPARE(NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD")).size(), 1);
  }

  void cancelledDialogChangesNothing() {
    fx_->window->GsdInstall = true;
    fx_->window->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(!fx_->window->GsdInstall);
    QCOMPARE(fx_->boxes->shown.size(), 0);
  }

  void removeAFile() {
    // The last device of its vendor and category: both go; the root stays.
    QTreeWidgetItem* device = Node(QStringLiteral("Device@ZEP0B13.GSD"));
    QVERIFY(device);
    fx_->folder.Write(QStringLiteral("data/GSD/Bitmap/ZEP0B13.bmp"), "bmp");
    fx_->folder.Write(QStringLiteral("data/GSD/Bitmap/ZEP0B13.gif"), "gif");
    const QString bitmaps = fx_->window->TrellanBitmapPath;
    QVERIFY(QFileInfo::exists(bitmaps + "/ZEP0B13.bmp"));
    RightClick(device);
    // No: nothing changes.
    fx_->boxes->answers = {MsgAnsNo};
    fx_->window->GSDPopUpDeinstallGSDFile->trigger();
    QVERIFY(Installed(QStringLiteral("ZEP0B13.GSD")));
    QVERIFY(QFileInfo::exists(CatalogFile("ZEP0B13.GSD")));
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->GSDPopUpDeinstallGSDFile->trigger();
    QCOMPARE(fx_->boxes->shown.last().text,
             QStringLiteral("ZEP0B13.GSD\rRemove this GSD file from the device catalog?"));
    QVERIFY(!Installed(QStringLiteral("ZEP0B13.GSD")));
    QVERIFY(!QFileInfo::exists(CatalogFile("ZEP0B13.GSD")));
    QVERIFY(!QFileInfo::exists(bitmaps + "/ZEP0B13.bmp"));
    QVERIFY(QFileInfo::exists(bitmaps + "/ZEP0B13.gif"));
    QCOMPARE(ChildTexts(fx_->catalog->StateForTests().TVRootNode), (QStringList{"Drives", "I/O"}));
    QCOMPARE(fx_->catalog->StateForTests().GSDPopUpNode, nullptr);
  }

  void removeKeepsAPictureOtherFilesName() {
    const QString folder = fx_->window->GSDPath;
    WriteGsdVariant(folder + "/SHARE1.GSD", {"3@X", "V", "One", "SHARED"});
    WriteGsdVariant(folder + "/SHARE2.GSD", {"3@X", "V", "Two", "SHARED"});
    fx_->folder.Write(QStringLiteral("data/GSD/Bitmap/SHARED.bmp"), "bmp");
    PbCore::Instance().PBCORE_DeInstallAll();
    fx_->window->InitializeTreeView(folder);
    RightClick(Node(QStringLiteral("Device@SHARE1.GSD")));
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->GSDPopUpDeinstallGSDFile->trigger();
    QVERIFY(!Installed(QStringLiteral("SHARE1.GSD")));
    QVERIFY(QFileInfo::exists(fx_->window->TrellanBitmapPath + "/SHARED.bmp"));
    // The vendor keeps its other device.
    QCOMPARE(ChildTexts(Child(Child(fx_->catalog->StateForTests().TVRootNode, "I/O"), "V")), QStringList{"Two"});
    RightClick(Node(QStringLiteral("Device@SHARE2.GSD")));
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->GSDPopUpDeinstallGSDFile->trigger();
    QVERIFY(!QFileInfo::exists(fx_->window->TrellanBitmapPath + "/SHARED.bmp"));
  }

  void removeAMasterAndAFileInUse() {
    QTreeWidgetItem* group = fx_->tree->topLevelItem(1);
    RightClick(group->child(0));
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->GSDPopUpDeinstallGSDFile->trigger();
    QVERIFY(!Installed(QStringLiteral("ZEPF0A1C.GSD")));
    QCOMPARE(group->childCount(), 0);
    QCOMPARE(fx_->tree->topLevelItem(1), group);

    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_DeInstall")) return PBCORE_ERR_GSD_IN_USE;
      return std::nullopt;
    });
    RightClick(Node(QStringLiteral("Device@ZEP0B12.GSD")));
    fx_->boxes->answers = {MsgAnsYes};
    fx_->window->GSDPopUpDeinstallGSDFile->trigger();
    QCOMPARE(fx_->boxes->shown.last().text, QStringLiteral("ZEP0B12.GSD\r") + InUseText());
    QCOMPARE(fx_->boxes->shown.last().title, LngText("/Question/DeinstallGSDTitle"));
    QCOMPARE(fx_->boxes->shown.last().style, int(MsgInformation));
    QVERIFY(QFileInfo::exists(CatalogFile("ZEP0B12.GSD")));
    QVERIFY(Node(QStringLiteral("Device@ZEP0B12.GSD")) != nullptr);
  }

  void folderSwitchWithoutAProject() {
    const QString oldFolder = fx_->window->GSDPath;
    const QString newFolder = fx_->FolderWith(QStringLiteral("catalog2"), {});
    fx_->files->answers = {{newFolder}};
    fx_->window->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->files->shown[0].kind, FileDialogRequest::Folder);
    QCOMPARE(fx_->window->GSDPath, newFolder);
    QCOMPARE(fx_->window->TrellanBitmapPath, newFolder + QStringLiteral("/Bitmap"));
    // The empty folder received the master module's GSD file.
    QVERIFY(QFileInfo::exists(newFolder + "/ZEPF0A1C.GSD"));
    QCOMPARE(fx_->catalog->StateForTests().TVRootNode->childCount(), 0);
    QCOMPARE(ChildTexts(fx_->tree->topLevelItem(1)), QStringList{"Ferrix-M DP Master"});
    QVERIFY(!Installed(QStringLiteral("ZEP0B10.GSD")));
    QCOMPARE(fx_->window->lblGSDPath->toolTip(), newFolder);
    QVERIFY(fx_->window->lblGSDPath->text().endsWith(QStringLiteral("/catalog2")));

    // A cancelled picker and the same folder change nothing.
    fx_->window->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->window->GSDPath, newFolder);
    fx_->files->answers = {{newFolder}};
    fx_->window->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->window->GSDPath, newFolder);
    QVERIFY(oldFolder != newFolder);
  }

  // The switch run for a project whose own catalog folder cannot be used: a
  // cancelled picker leaves the user's own folder for the project's load to
  // build the catalog from (the switch's own cancel changes nothing).
  void folderSwitchForAProjectCancelled() {
    const QString newFolder = fx_->FolderWith(QStringLiteral("catalog2"), {});
    fx_->files->answers = {{newFolder}};
    fx_->window->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->window->GSDPath, newFolder);
    QVERIFY(newFolder != Globals().UserGSDPath);
    fx_->window->ExistingGSDPath = 1;
    fx_->window->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->files->shown.size(), 2);
    QCOMPARE(fx_->window->GSDPath, Globals().UserGSDPath);
    // The catalog itself waits for the load.
    QVERIFY(!Installed(QStringLiteral("ZEP0B10.GSD")));
    QVERIFY(fx_->window->lblGSDPath->text().endsWith(QStringLiteral("/catalog2")));
  }

  void folderSwitchWithAProjectWithoutFile() {
    FakeBusView* view = fx_->OpenBusView();
    view->state.NumberOfMaster = 1;
    view->state.PBNo = 1;
    const QString oldFolder = fx_->window->GSDPath;
    const QString newFolder = fx_->FolderWith(QStringLiteral("catalog2"), {});
    // The save asks for a file name; cancelled, the switch is undone.
    fx_->files->answers = {{newFolder}};
    fx_->window->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->boxes->shown.value(0).text, QStringLiteral("Please save the project first."));
    QCOMPARE(fx_->window->GSDPath, oldFolder);
    QCOMPARE(view->state.NumberOfMaster, uint8_t(1));
    QVERIFY(Installed(QStringLiteral("ZEP0B10.GSD")));
  }

  void directoryDialog() {
    fx_->window->ExistingGSDPath = 1;
    {
      ChangeDirForm form(fx_->window);
      QCOMPARE(form.windowTitle(), QStringLiteral("Select folder"));
      QVERIFY(form.Command3->isHidden());
      QTimer::singleShot(0, &form, [&form] { form.Command1->click(); });
      QCOMPARE(form.DirName(), fx_->window->GSDPath);
      QTimer::singleShot(0, &form, [&form] { form.Command2->click(); });
      QCOMPARE(form.DirName(), QString());
    }
    // Unloading the dialog resets the flag.
    QCOMPARE(int(fx_->window->ExistingGSDPath), 0);
    ChangeDirForm form(fx_->window);
    QCOMPARE(form.windowTitle(), QStringLiteral("New folder"));
    QVERIFY(!form.Command3->isHidden());
    ChangeDirForm::SetNamePromptForTests([](const QString&, const QString&) { return QStringLiteral("made"); });
    form.Command3_Click();
    QVERIFY(QFileInfo(fx_->window->GSDPath + "/made").isDir());
    QCOMPARE(form.HighlightedFolder(), fx_->window->GSDPath + "/made");
  }
};

QTEST_MAIN(CatalogFilesTest)
#include "test_catalog_files.moc"
