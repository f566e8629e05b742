// The router's table of simulated paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SimConfig.h"

namespace {

TEST(PathTable, DefaultHasOneDriverAndOneSerialPath) {
  const sim::SimPathTable table = sim::DefaultPathTable();
  ASSERT_EQ(table.paths.size(), 2u);
  EXPECT_EQ(table.paths[0].type, 2u);
  EXPECT_EQ(table.paths[1].type, 1u);
  EXPECT_EQ(table.selected, table.paths[0].id);
  EXPECT_NE(table.paths[0].id, table.paths[1].id);
}

TEST(PathTable, ParsesSectionsAndSkipsWhatItCannotUse) {
  // Path9 has an unknown type, PathX no number and Path0 the number 0, so only Path4 and Path2
  // remain. Neither these sections nor the line without an equals sign spoil the rest. Keys match
  // in either case, as Type and type show.
  const sim::SimPathTable table = sim::ParsePathTable(R"(
# comment
[Router]
Selected = 4

[Path4]
Type = Serial
Name = Line on the bench
Bus = buses/two.xml
SerialNumber = 0x00BEEF01

[Path2]
type=driver
bus=/abs/one.xml

[Path9]
Type=modem

[PathX]
Type=driver

[Path0]
Type=driver
garbage line
)",
                                                      "/home/me/.config/trellan");
  ASSERT_EQ(table.paths.size(), 2u);
  EXPECT_EQ(table.selected, 4);
  const sim::SimPath* serial = table.Find(4);
  ASSERT_NE(serial, nullptr);
  EXPECT_EQ(serial->type, 1u);
  EXPECT_EQ(serial->name, "Line on the bench");
  // A relative Bus is joined to the folder passed as second argument, while the absolute one of
  // Path2 stays as written.
  EXPECT_EQ(serial->busFile, "/home/me/.config/trellan/buses/two.xml");
  EXPECT_EQ(serial->serialNumber, 0x00BEEF01u);
  const sim::SimPath* driver = table.Find(2);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->type, 2u);
  EXPECT_EQ(driver->busFile, "/abs/one.xml");
  EXPECT_FALSE(driver->serialNumber);
  EXPECT_FALSE(driver->name.empty());
  EXPECT_EQ(table.Find(9), nullptr);
}

// The example and the built-in default must be changed together, since order, ids, types, names,
// serial numbers and bus files are compared one by one.
TEST(PathTable, TheShippedExampleDescribesTheDefault) {
  std::ifstream in(std::string(std::getenv("TRELLAN_SOURCE_DIR")) + "/data/Simulator/simulator-paths.example.ini");
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const sim::SimPathTable example = sim::ParsePathTable(text, "/cfg");
  const sim::SimPathTable builtIn = sim::DefaultPathTable();
  ASSERT_EQ(example.paths.size(), builtIn.paths.size());
  EXPECT_EQ(example.selected, builtIn.selected);
  for (size_t i = 0; i < builtIn.paths.size(); ++i) {
    EXPECT_EQ(example.paths[i].id, builtIn.paths[i].id);
    EXPECT_EQ(example.paths[i].type, builtIn.paths[i].type);
    EXPECT_EQ(example.paths[i].name, builtIn.paths[i].name);
    EXPECT_EQ(example.paths[i].serialNumber, builtIn.paths[i].serialNumber);
    EXPECT_EQ(example.paths[i].busFile, builtIn.paths[i].busFile);
  }
}

// The test deletes and rewrites the table itself, so XDG_CONFIG_HOME must be set and point to a
// scratch folder rather than to a user's own settings.
TEST(PathTable, FileUnderTheUsersConfigFolder) {
  const std::string file = sim::PathTableFile();
  EXPECT_EQ(file, std::string(std::getenv("XDG_CONFIG_HOME")) + "/trellan/simulator-paths.ini");

  std::filesystem::remove(file);
  EXPECT_EQ(sim::LoadPathTable().paths.size(), 2u);  // the default

  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // LoadPathTable reads it.
  std::ofstream(file) << "[Path5]\nType=serial\nBus=demo.xml\n";
  const sim::SimPathTable table = sim::LoadPathTable();
  // The file replaces the default table instead of adding to it: one path, not three.
  ASSERT_EQ(table.paths.size(), 1u);
  EXPECT_EQ(table.paths[0].busFile, std::filesystem::path(file).parent_path().string() + "/demo.xml");
  std::filesystem::remove(file);
}

}  // namespace
