// The GSD folder of a project file comes from the file's head (the elements
// before its first master system), so the answer does not wait for the rest
// of a large file; what the head cannot settle is read from the whole file,
// and the answers stay those of a whole-file read.
#include "ProjectFileTestSupport.h"

namespace pb::test {
namespace {

class GsdFolderTest : public ProjectFileTest {
 protected:
  std::pair<int32_t, std::string> Folder(const std::string& content) {
    WriteFile(dir() + "/p.xml", content);
    Text t(dir() + "/p.xml");
    const int32_t r = PBCORE_LoadXML_GSDPath(t.t());
    return {r, r == 1 ? t.Str() : std::string()};
  }
};

const std::string kRoot = "ZEP_PROFIBUS_CONFIGURATION";

TEST_F(GsdFolderTest, AnswersAsAWholeFileRead) {
  struct Case {
    std::string content;
    int32_t result;
    std::string folder;
  };
  const std::string open = "<?xml version=\"1.0\"?>\n<" + kRoot + ">\n";
  const std::string close = "</" + kRoot + ">\n";
  const std::string master = "<PROFIBUS BusNo=\"0\"><Master/></PROFIBUS>\n";
  const std::vector<Case> cases = {
      // The usual head.
      {open + "<GSDPathName Value=\"/opt/gsd\"/>\n<GUIVersion Value=\"2.1.0\"/>\n" + master + close, 1, "/opt/gsd"},
      {open + "<GSDPathName Value=\"caf\xc3\xa9 &amp; co\"/>" + master + close, 1, "caf\xe9 & co"},
      // No folder, or more than one: empty, wherever they stand.
      {open + master + close, 1, ""},
      {open + "<GSDPathName Value=\"a\"/><GSDPathName Value=\"b\"/>" + master + close, 1, ""},
      // A folder after the first master system is found all the same.
      {open + master + "<GSDPathName Value=\"late\"/>" + close, 1, "late"},
      // The marker inside a comment or a text is not a master system.
      {open + "<!-- <PROFIBUS BusNo=\"1\"> --><GSDPathName Value=\"c\"/>" + close, 1, "c"},
      {open + "<GSDPathName Value=\"d\"/><Note>&lt;PROFIBUS x</Note>" + close, 1, "d"},
      {open + "<GSDPathName Value=\"e\"/><Note><![CDATA[<PROFIBUS >]]></Note>" + close, 1, "e"},
      {open + "<PROFIBUSX/><GSDPathName Value=\"f\"/>" + close, 1, "f"},
      // Broken or foreign heads are refused as before.
      {open + "<GSDPathName Value=\"a\"></Other>" + master + close, -1, ""},
      {"<Other><GSDPathName Value=\"a\"/>" + master + "</Other>", -1, ""},
      {"<r><" + kRoot + "/><" + kRoot + "/><GSDPathName Value=\"a\"/>" + master + "</r>", -1, ""},
      // The parser takes further elements after the root.
      {"<" + kRoot + "><GSDPathName Value=\"a\"/>" + master + "</" + kRoot + ">" + "<second/>", 1, "a"},
      {"<" + kRoot + "><GSDPathName Value=\"a\"/><Note Value=\"<PROFIBUS \"/>" + master + "</" + kRoot + ">", 1, "a"},
      {"not xml at all " + master, -1, ""},
      {master, -1, ""},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    const auto [result, folder] = Folder(c.content);
    EXPECT_EQ(result, c.result) << c.content;
    EXPECT_EQ(folder, c.folder) << c.content;
  }
  Text missing(dir() + "/missing.xml");
  EXPECT_EQ(PBCORE_LoadXML_GSDPath(missing.t()), -1);
}

TEST_F(GsdFolderTest, TheRestOfALargeFileIsLeftToTheLoad) {
  // The folder comes from the head alone: damage further on, or a second
  // folder element after the first master system, is not looked for here.
  // The load reads the whole file and refuses a broken one.
  const std::string head = "<" + kRoot + "><GSDPathName Value=\"/opt/gsd\"/>";
  std::string masters;
  for (int i = 0; i < 40000; ++i) masters += "<PROFIBUS BusNo=\"0\"><Master><Name Value=\"M\"/></Master></PROFIBUS>\n";
  const std::pair<int32_t, std::string> headFolder{1, "/opt/gsd"};
  for (const std::string& tail : {std::string("<broken"), std::string()}) {
    EXPECT_EQ(Folder(head + masters + tail), headFolder);
    Text load(dir() + "/p.xml");
    EXPECT_EQ(PBCORE_LoadXML(load.t()), -1);
  }
  EXPECT_EQ(Folder(head + masters + "<GSDPathName Value=\"/b\"/></" + kRoot + ">"), headFolder);
}

}  // namespace
}  // namespace pb::test
