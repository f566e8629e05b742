// What the fuzz targets share: the engine set up once, in a folder of its own,
// with the text exchange of the exported interface.
#pragma once

#include <cstdint>
#include <string>

#include "pbcore.h"

namespace fuzz {

// The demo GSD files: the program folder's catalog, or, under the tests,
// the tests' own copy (TRELLAN_TEST_GSD_DIR), which a build running beside
// them leaves alone.
std::string DemoGsdFolder();

// A scratch folder of this process, made on first use.
std::string ScratchFolder();

// Sets the engine up once per process; later calls do nothing.
void SetupEngineOnce();

// Puts the engine back to its state at load time and sets it up with the
// demo catalog installed: an input that starts here sees nothing of the
// inputs before it.
void StartFreshEngineWithCatalog();

// Empties the project as a client does, with RemMaster, of the master
// systems in use (a slot not in use holds nothing to remove).
void RemoveUsedMasters();

// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
std::string ReadFile(const std::string& path);

// One exchange buffer of the interface's size.
class Text {
 public:
  Text();
  explicit Text(const std::string& in);
  PbcoreText* operator&() { return &text_; }
  std::string str() const { return std::string(buffer_, static_cast<size_t>(text_.length)); }
  Text& Set(const std::string& in);

 private:
  char buffer_[PBCORE_TEXT_CAPACITY + 1];
  PbcoreText text_;
};

}  // namespace fuzz
