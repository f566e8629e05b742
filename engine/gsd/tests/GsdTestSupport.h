// Shared helpers of the GSD tests: a scratch folder for fixture files, an
// engine with its keyword tables filled, and calls through the exports.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gsd/GsdSetup.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace pb::test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "gsdtest-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

 private:
  std::string path_;
};

// Text buffer as the program hands it over: 8192 characters of room.
struct TextBuffer {
  std::vector<char> data = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, ' ');
  PbcoreText text{data.data(), 0, PBCORE_TEXT_CAPACITY};

  explicit TextBuffer(const std::string& in = {}) { Set(in); }
  void Set(const std::string& in) {
    std::copy(in.begin(), in.end(), data.begin());
    data[in.size()] = '\0';
    text.length = static_cast<int32_t>(in.size());
  }
  std::string Str() const { return std::string(data.data(), static_cast<size_t>(text.length)); }
  PbcoreText* operator&() { return &text; }
};

// An engine after set-up as far as the GSD library is concerned.
class GsdEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineForTests();
    ResetGsdForSetup(GetEngine());
  }
  void TearDown() override { ResetEngineForTests(); }

  // Installs through the export; returns the result, the answer in `answer`.
  int32_t Install(const std::string& path, std::string* answer = nullptr) {
    TextBuffer buf(path);
    const int32_t r = PBCORE_Install(&buf);
    if (answer) *answer = buf.Str();
    return r;
  }
  std::string Property(int32_t id, int32_t* result = nullptr) {
    TextBuffer buf;
    buf.text.length = PBCORE_TEXT_CAPACITY;
    const int32_t r = PBCORE_GetGSDProperty(id, &buf);
    if (result) *result = r;
    return r == 1 ? buf.Str() : std::string("<") + std::to_string(r) + ">";
  }

  ScratchDir dir;
};

// A minimal slave file that passes the check; `body` is appended in the section.
inline std::string SlaveGsd(const std::string& body, int revision = 2) {
  return "#Profibus_DP\r\nGSD_Revision=" + std::to_string(revision) +
         "\r\nVendor_Name=\"Acme\"\r\nModel_Name=\"Widget\"\r\nStation_Type=0\r\nIdent_Number=0x80A5\r\n"
         "Min_Slave_Intervall=1\r\nMax_Diag_Data_Len=16\r\nSlave_Family=3@IO@Digital\r\n" +
         body + "Module=\"Mod A\" 0x13,0x23\r\n1\r\nEndModule\r\n";
}

}  // namespace pb::test
