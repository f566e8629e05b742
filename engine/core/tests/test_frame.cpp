/*
 * Calls the exported set-up, error and version functions as a host would and compares their
 * answers with the engine's own state. A set-up text is a library name, a '?', then folder, path
 * id, host window and host mode parted by '@'. The same buffer carries the input in and the answer
 * out. The engine is one shared object, so the fixture resets it around each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pbcore.h"
#include "state/Engine.h"

namespace {

// A caller's buffer of the size the program uses.
struct Buffer {
  // Declared before text, which takes its pointer from here, so the vector must not be resized
  // later. The extra byte holds the NUL of an answer that fills the capacity.
  std::vector<char> bytes = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, '\0');
  PbcoreText text{bytes.data(), 0, PBCORE_TEXT_CAPACITY};

  explicit Buffer(const std::string& in = {}) { Set(in); }
  // Nothing checks the size: the input may have at most PBCORE_TEXT_CAPACITY characters. Bytes
  // behind the new NUL keep their old content.
  void Set(const std::string& in) {
    std::copy(in.begin(), in.end(), bytes.begin());
    bytes[in.size()] = '\0';
    text.length = static_cast<int32_t>(in.size());
  }
  // Built from the length the export stored, not from the NUL, so a wrong length makes a
  // comparison fail.
  std::string Str() const { return std::string(bytes.data(), static_cast<size_t>(text.length)); }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { pb::ResetEngineForTests(); }
  // PBCORE_Exit comes first, while the state the test built is still in place; the reset then
  // clears it for the next test.
  void TearDown() override {
    PBCORE_Exit();
    pb::ResetEngineForTests();
  }
};

// The text after the '?' and the frame values expected from it.
struct SetupCase {
  std::string rest;
  std::string folder;
  int32_t pathId;
  int32_t hostWindow;
  int32_t hostMode;
};

class SetupFieldsTest : public FrameTest, public ::testing::WithParamInterface<SetupCase> {};

// Fields left out read as 0 or empty, and numbers are read as a prefix: " 12x" gives path id 12.
TEST_P(SetupFieldsTest, ReadsTheFieldsAfterTheLibraryName) {
  const SetupCase& c = GetParam();
  Buffer b("libfakelink_full.so?" + c.rest);
  ASSERT_EQ(PBCORE_Setup(&b.text), 0);
  const auto& frame = pb::GetEngine().frame;
  EXPECT_EQ(frame.workingFolder, c.folder);
  EXPECT_EQ(frame.setupPathId, c.pathId);
  EXPECT_EQ(frame.hostWindow, c.hostWindow);
  EXPECT_EQ(frame.hostMode, c.hostMode);
  // On success the buffer holds the engine's version text.
  EXPECT_EQ(b.Str(), frame.engineVersionText);
  // The version and the build date are joined by a blank.
  EXPECT_NE(b.Str().find(' '), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, SetupFieldsTest,
                         ::testing::Values(SetupCase{"/data/trellan", "/data/trellan", 0, 0, 0},
                                           // An empty second field reads as 0, so HostWindow is 0 and
                                           // the fourth field is not taken as HostMode.
                                           SetupCase{"/data@@0@1", "/data", 0, 0, 0},
                                           SetupCase{"/data@7@1234@1", "/data", 7, 1234, 1},
                                           SetupCase{"/data@7", "/data", 7, 0, 0},
                                           SetupCase{"/data@ 12x@-5@3", "/data", 12, -5, 3},
                                           SetupCase{"", "", 0, 0, 0}));

// The three texts are an empty name, a name without the '?' and nothing at all. Each must give the
// same error text.
TEST_F(FrameTest, MissingOrEmptyLibraryNameIsRefusedWithoutEndingTheHost) {
  for (const std::string text : {"?/data", "libfakelink_full.so", ""}) {
    // Reset for each text, so that an error left by the previous one cannot satisfy the check.
    pb::ResetEngineForTests();
    Buffer b(text);
    EXPECT_EQ(PBCORE_Setup(&b.text), PBCORE_ERR_LIBRARY_NOT_FOUND) << text;
    int32_t written = -1, ext = -1;
    Buffer err;
    PBCORE_GetExtErrorInfo(&written, &ext, &err.text);
    EXPECT_EQ(err.Str(), "PBCORE_Setup : Library not defined !") << text;
  }
}

// The name and its '?' are gone from the buffer after the failure, and the fields behind them have
// not reached the frame.
TEST_F(FrameTest, LibraryThatCannotBeLoadedGives29AndLeavesTheRestInTheBuffer) {
  for (const std::string name :
       {"libnothere.so", "../bin/libfakelink_full.so", "/tmp/libfakelink_full.so", "sub/libfakelink_full.so"}) {
    pb::ResetEngineForTests();
    Buffer b(name + "?/data@7");
    EXPECT_EQ(PBCORE_Setup(&b.text), PBCORE_ERR_LIBRARY_NOT_FOUND) << name;
    EXPECT_EQ(b.Str(), "/data@7");
    EXPECT_EQ(pb::GetEngine().frame.workingFolder, "");
    EXPECT_EQ(pb::GetEngine().frame.setupPathId, 0);
    Buffer err;
    int32_t written = 0, ext = 0;
    PBCORE_GetExtErrorInfo(&written, &ext, &err.text);
    EXPECT_NE(err.Str().find("Library or nested Library not found"), std::string::npos);
    // A bare name was tried: the loader's own reason follows; a path was not.
    const bool tried = name.find('/') == std::string::npos;
    // Compares two booleans, so it fails both when the loader's message is missing for
    // libnothere.so and when it appears for one of the three names with a slash.
    EXPECT_EQ(err.Str().find(name + ": cannot open shared object file") != std::string::npos, tried) << err.Str();
  }
}

// Set-up stops at the missing function before it reads the fields, yet the library handle and the
// functions already found stay in the frame.
TEST_F(FrameTest, LibraryWithoutPathNameGives30AndKeepsTheFoundFunctions) {
  Buffer b("libfakelink_no_pathname.so?/data@7");
  EXPECT_EQ(PBCORE_Setup(&b.text), PBCORE_ERR_LIBRARY_FUNCTION);
  const auto& frame = pb::GetEngine().frame;
  EXPECT_NE(frame.link.library, nullptr);
  EXPECT_NE(frame.link.sendMail, nullptr);
  EXPECT_EQ(frame.link.pathName, nullptr);
  EXPECT_EQ(frame.workingFolder, "");  // untouched
  EXPECT_EQ(frame.setupPathId, 0);
}

TEST_F(FrameTest, IdentificationHookIsCalledWithMode3AndTheFolder) {
  Buffer b("libfakelink_kestra.so?/work/data@1@2@3");
  ASSERT_EQ(PBCORE_Setup(&b.text), 0);
  // RTLD_NOLOAD returns a handle only if the library is already loaded. The variables read below
  // are thus those of the copy that set-up called, not of a fresh one.
  void* lib =
      dlopen((std::string(std::getenv("TRELLAN_BIN_DIR")) + "/libfakelink_kestra.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  // The library starts both numbers at -1, so 3 and 0 can only come from a call.
  EXPECT_EQ(*static_cast<int32_t*>(dlsym(lib, "FakeLink_KestraMode")), 3);
  EXPECT_EQ(*static_cast<int32_t*>(dlsym(lib, "FakeLink_KestraValue")), 0);
  EXPECT_STREQ(static_cast<char*>(dlsym(lib, "FakeLink_KestraText")), "/work/data");
  dlclose(lib);
}

TEST_F(FrameTest, LibraryWithoutIdentificationHookSetsUpNormally) {
  Buffer b("libfakelink_full.so?/data");
  ASSERT_EQ(PBCORE_Setup(&b.text), 0);
  EXPECT_EQ(pb::GetEngine().frame.link.kestraIdentify, nullptr);
}

TEST_F(FrameTest, ErrorInfoBeforeAnyFailureIsEmpty) {
  // Filled with other values beforehand, to show that the call overwrites all three outputs even
  // when there is nothing to report.
  int32_t written = 7, ext = 7;
  Buffer err("junk");
  EXPECT_EQ(PBCORE_GetExtErrorInfo(&written, &ext, &err.text), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ext, 0);
  EXPECT_EQ(err.Str(), "");
}

// The link status is the return value, while the other three come back through the arguments.
TEST_F(FrameTest, ErrorInfoCopiesTheStateAndReturnsTheLinkStatus) {
  auto& error = pb::GetEngine().error;
  error.SetText("no Master");
  error.SetExtErrorCode(2);
  error.SetCommLogWritten(1);
  error.SetLastLinkStatus(0x1001);
  int32_t written = 0, ext = 0;
  Buffer err;
  EXPECT_EQ(PBCORE_GetExtErrorInfo(&written, &ext, &err.text), 0x1001);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(ext, 2);
  EXPECT_EQ(err.Str(), "no Master");
}

TEST_F(FrameTest, VersionOfOurOwnBinariesAndOfFilesWithout) {
  const std::string bin = std::getenv("TRELLAN_BIN_DIR");
  Buffer self;
  // An empty name asks for the version of the engine's own file.
  self.text.length = 0;
  EXPECT_EQ(PBCORE_GetVersionInfoForDLL(&self.text), 1);
  EXPECT_EQ(self.Str(), TRELLAN_TEST_FILE_VERSION);

  Buffer lib(bin + "/libpbcore.so");
  EXPECT_EQ(PBCORE_GetVersionInfoForDLL(&lib.text), 1);
  EXPECT_EQ(lib.Str(), TRELLAN_TEST_FILE_VERSION);

  const std::string plain = bin + "/../testhome/plain.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // call reads it.
  std::ofstream(plain) << "no marker in here";
  Buffer none(plain);
  EXPECT_EQ(PBCORE_GetVersionInfoForDLL(&none.text), 1);
  EXPECT_EQ(none.Str(), "???");
  EXPECT_EQ(none.text.length, 3);

  Buffer missing(bin + "/does-not-exist");
  PBCORE_GetVersionInfoForDLL(&missing.text);
  EXPECT_EQ(missing.Str(), "???");
}

TEST_F(FrameTest, VersionFileNameIsReadToItsNulNotPastTheCapacity) {
  // A name that fills the whole buffer without a NUL must not be read past it.
  std::vector<char> raw(16, 'x');
  // The stated length of 5 is shorter than the name, whose 15 characters run right up to the
  // capacity.
  PbcoreText t{raw.data(), 5, 15};
  raw[15] = '\0';
  EXPECT_EQ(PBCORE_GetVersionInfoForDLL(&t), 1);
  EXPECT_EQ(std::string(raw.data()), "???");
}

TEST_F(FrameTest, AnswerIsCutAtTheStatedCapacity) {
  std::vector<char> raw(8, '#');
  PbcoreText t{raw.data(), 0, 4};
  const std::string rest = "/a/very/long/folder";
  std::string in = "libnothere.so?" + rest;
  std::vector<char> big(in.begin(), in.end());
  big.push_back('\0');
  // The capacity leaves out the NUL pushed above: 33 characters in a vector of 34 bytes.
  PbcoreText input{big.data(), static_cast<int32_t>(in.size()), static_cast<int32_t>(in.size())};
  EXPECT_EQ(PBCORE_Setup(&input), PBCORE_ERR_LIBRARY_NOT_FOUND);
  EXPECT_EQ(std::string(big.data()), rest);

  pb::GetEngine().error.SetText("longer than four");
  int32_t a = 0, b = 0;
  PBCORE_GetExtErrorInfo(&a, &b, &t);
  EXPECT_EQ(t.length, 4);
  EXPECT_EQ(std::string(raw.data()), "long");
  // With a capacity of 4 the NUL goes to raw[4], which makes raw[5] the first byte that must stay
  // as it was.
  EXPECT_EQ(raw[5], '#');  // nothing written past capacity + NUL
}

}  // namespace
