// Logical lines, keyword matching and the number parsers of GSD files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdParse.h"
#include "gsd/GsdText.h"

namespace pb {
namespace {

std::vector<std::string> LogicalLines(const std::string& content) {
  GsdTextFile file(content);
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadGsdLine(line)) lines.push_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

TEST(GsdLineReader, LogicalLines) {
  const std::vector<LineCase> cases = {
      {"semicolon inside quotes starts a comment", "Vendor_Name = \"Acme; Inc\"\r\n", {"Vendor_Name=\"Acme"}},
      {"continuation skips empty lines and comments of the next line",
       "User_Prm_Data = 1,2,\\\r\n\r\n   3,4 ; bytes\r\nX=1\r\n",
       {"User_Prm_Data = 1,2,3,4", "X=1"}},
      {"continuation onto a comment-only line adds nothing", "A=1\\\n; comment\nB=2\n", {"A=1", "B=2"}},
      {"continuation keeps the blank before the backslash", "A=1 \\  \nB\n", {"A=1 B"}},
      {"chained continuations", "A=1,\\\n2,\\\n3\n", {"A=1,2,3"}},
      {"blank and comment lines are skipped", "\n  ; x\n\t\tC = 5 \t\n", {"C = 5"}},
      {"blanks and tabs before the first quote go", "Model_Name\t= \t\"X  Y\" \"z\"", {"Model_Name=\"X  Y\" \"z\""}},
      {"a quote in the first position keeps the blanks", "\"a b\" c = 1", {"\"a b\" c = 1"}},
      {"CR LF, LF and a lone CR end lines", "A=1\r\nB=2\rC=3\nD=4", {"A=1", "B=2", "C=3", "D=4"}},
      {"continuation at the end of the file", "A=1\\\n\n\n", {"A=1"}},
      {"only comments", "; a\n;b\n\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(LogicalLines(c.content), c.lines) << c.name;
}

// The lines ReadAllGsdLines finds (after `skip` lines read with NextGsdLine),
// as text.
std::vector<std::string> AllLines(const std::string& content, size_t skip = 0) {
  GsdTextFile file(content);
  std::vector<std::string> out;
  std::string scratch;
  std::string_view line;
  for (size_t i = 0; i < skip && file.NextGsdLine(line, scratch); ++i) out.emplace_back(line);
  std::vector<GsdLineRef> refs;
  std::string joined = "x";  // appended to, not replaced
  file.ReadAllGsdLines(refs, joined);
  for (const GsdLineRef& r : refs) {
    EXPECT_EQ(r.keyword, -1);
    out.emplace_back((r.joined ? joined.data() : content.data()) + r.offset, r.length);
  }
  std::string rest;
  EXPECT_FALSE(file.ReadGsdLine(rest)) << "the whole file is read";
  return out;
}

// The whole-file line splitter gives the lines of NextGsdLine, read one after
// another, on contents made to hit its edges: lines near and past 64 bytes and
// across blocks, every line end, comments, quotes, continuations, blanks before
// quotes, other white space and NUL bytes, and text ending without a line end.
TEST(GsdLineReader, AllLinesAsOneByOne) {
  const std::vector<std::string> pieces = {
      "\r\n", "\n", "\r", "\n\r", ";", "\"", "\\", " ", "\t", "\v", "\f", std::string(1, '\0'), "\xE9", "A", "=",
      "Model_Name", " = \"", "0x10,", std::string(40, 'x'), std::string(63, 'y'), std::string(70, ' '),
      "\\\r\n", " \\\n", "\"a;b\"", "\t\"q\"", ";;\"", "  ; c \"d\"\n"};
  std::mt19937 random(20240601);
  std::vector<std::string> contents = {
      "",
      "\n",
      "A",
      std::string(64, 'A'),
      std::string(63, 'A') + "\n" + std::string(64, 'B') + "\r\n" + std::string(65, 'C'),
      std::string(62, ' ') + "K = \"v\"" + std::string(70, ' ') + ";x\nL",
      "A = " + std::string(100, ' ') + "\"v\"\r\nB=1",
      "Vendor_Name = \"Acme; Inc\"\r\nA=1\\\n\n  2 \\\n;\n",
      "end\\",
      "end \\ \t",
  };
  // Line ends, quotes and comments at every place around the blocks' edges.
  for (size_t lead = 0; lead < 140; ++lead)
    contents.push_back(std::string(lead, 'A') + "\r\n\n\r\rB = \"x\";c\r\nD\\\r\nE\n\r");
  for (int i = 0; i < 3000; ++i) {
    std::string c;
    const size_t count = random() % 24;
    for (size_t j = 0; j < count; ++j) c += pieces[random() % pieces.size()];
    contents.push_back(c);
  }
  for (const std::string& c : contents) {
    const std::vector<std::string> expected = LogicalLines(c);
    ASSERT_EQ(AllLines(c), expected) << testing::PrintToString(c);
    if (expected.size() > 1) {
      ASSERT_EQ(AllLines(c, 1), expected) << testing::PrintToString(c);
    }
  }
}

// The masks of a block mark what they say, byte by byte, on any byte values,
// with and without SSE2; a line start depends on the byte before the block too.
TEST(GsdLineReader, BlockMasks) {
  std::mt19937 random(7);
  std::array<char, 65> bytes{};  // the byte before the block, then the block
  const char* const block = bytes.data() + 1;
  for (int round = 0; round < 2000; ++round) {
    // Half of the rounds from the bytes that matter, half from any byte.
    static constexpr char kSpecial[] = {'\n', '\r', ';', '"',    ' ',    '\t',   '\v',
                                        '\f', '\0', '\x08', '\x0E', 'a', '\xA0', '\x89'};
    for (char& c : bytes) c = round % 2 ? static_cast<char>(random()) : kSpecial[random() % sizeof(kSpecial)];
    gsdscan::LineMasks expected{};
    for (unsigned i = 0; i < 64; ++i) {
      const char c = block[i];
      const char before = block[static_cast<int>(i) - 1];
      const uint64_t bit = uint64_t{1} << i;
      if (before == '\n' || (before == '\r' && c != '\n')) expected.start |= bit;
      if (c == '\n' || c == '\r' || c == ';') expected.stop |= bit;
      if (c == '"') expected.quote |= bit;
      if (c == ' ' || c == '\t') expected.blank |= bit;
    }
    for (const gsdscan::LineMasks& m : {gsdscan::ScanBlock(block), gsdscan::ScanBlockPortable(block)}) {
      ASSERT_EQ(m.start, expected.start);
      ASSERT_EQ(m.stop, expected.stop);
      ASSERT_EQ(m.quote, expected.quote);
      ASSERT_EQ(m.blank, expected.blank);
    }
  }
}

struct MatchCase {
  const char* name;
  std::string content;
  std::vector<std::pair<int32_t, std::string>> matches;  // ends with -1
};

std::vector<std::pair<int32_t, std::string>> Matches(const std::string& content, const KeywordArray& keywords,
                                                     uint8_t sectionSeen = 0) {
  GsdTextFile file(content);
  const ParsedGsd parsed(file, keywords);
  GsdLineCursor cursor(parsed, sectionSeen != 0);
  std::vector<std::pair<int32_t, std::string>> out;
  std::string_view line;
  for (int guard = 0; guard < 100; ++guard) {
    const int32_t k = cursor.NextKeyword(keywords, line);
    out.emplace_back(k, k < 0 ? std::string() : std::string(line));
    if (k < 0) break;
  }
  return out;
}

// A file read stays the file at its path only while nothing replaced it: a
// rewrite in place (same device and inode) of the same size that puts the
// former modification time back, as a copy that keeps times does, is
// another file all the same.
TEST(GsdTextFile, StillAtTellsAFileRewrittenUnderItsOldTime) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("trellan-still-at-" + std::to_string(::getpid()) + ".gsd");
  const auto write = [&path](const char* text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  };
  write("Model_Name = \"A\"\n");
  GsdTextFile file;
  ASSERT_TRUE(file.Open(path.string()));
  EXPECT_TRUE(file.StillAt(path.string()));
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  write("Model_Name = \"B\"\n");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  EXPECT_FALSE(file.StillAt(path.string()));
  std::filesystem::remove(path);
}

TEST(GsdKeywordMatcher, MainTable) {
  KeywordArray main;
  main.Assign(GsdKeywordTable);
  const std::vector<MatchCase> cases = {
      {"nothing before the first #PROFIBUS_DP is reported; a second one gives 0",
       "vendor_name=\"x\"\nMODEL_NAME=\"y\"\n#profibus_dp\nModel_Name=\"M\"\n#PROFIBUS_DP\nStation_Type=0\n",
       {{2, "Model_Name=\"M\""}, {0, "#PROFIBUS_DP"}, {3, "Station_Type=0"}, {-1, ""}}},
      {"earlier keywords win; digits, '_', '.', '(' and blanks end a keyword",
       "#PROFIBUS_DP\nFail_Safe_required=1\nFail_Safe=1\nUnit_Diag_Area_End\nMaxTsdr_1.5M=10\n1.5M_supp=1\n"
       "Module = \"m\" 0x10\nUnit_Diag_Bit(3)=\"x\"\n",
       {{72, "Fail_Safe_required=1"},
        {73, "Fail_Safe=1"},
        {87, "Unit_Diag_Area_End"},
        {68, "MaxTsdr_1.5M=10"},
        {106, "1.5M_supp=1"},
        {82, "Module=\"m\" 0x10"},
        {85, "Unit_Diag_Bit(3)=\"x\""},
        {-1, ""}}},
      {"a letter after the keyword means another word",
       "#PROFIBUS_DP\nModuleX=1\nVendor_NameS=\"v\"\nRevision=1\n",
       {{-1, ""}}},
      {"no section at all", "Vendor_Name=\"v\"\n", {{-1, ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Matches(c.content, main), c.matches) << c.name;
}

TEST(GsdKeywordMatcher, BlockTables) {
  KeywordArray types;
  types.Assign(GsdDataTypeTable);
  // Inside a block the section is already open: the first entry of the table answers 0.
  EXPECT_EQ(Matches("BitArea(2-5) 0 0-15\nBit(3) 0 0-1\nUnsigned16 1 0-9\nEndExtUserPrmData\n", types, 1),
            (std::vector<std::pair<int32_t, std::string>>{{0, "BitArea(2-5) 0 0-15"},
                                                          {1, "Bit(3) 0 0-1"},
                                                          {3, "Unsigned16 1 0-9"},
                                                          {9, "EndExtUserPrmData"},
                                                          {-1, ""}}));
  KeywordArray empty;
  EXPECT_EQ(Matches("#PROFIBUS_DP\nVendor_Name=\"v\"\n", empty),
            (std::vector<std::pair<int32_t, std::string>>{{-1, ""}}));
}

// A block table related to the main table answers every line as its own
// Match does, whether or not it reads the line.
TEST(GsdKeywordMatcher, RelatedTablesAnswerAsTheirOwnMatch) {
  auto check = [](std::span<const std::string_view> mainTable, std::span<const std::string_view> blockTable) {
    KeywordArray main, block;
    main.Assign(mainTable);
    block.Assign(blockTable);
    block.Relate(main);
    std::vector<std::string> lines;
    for (auto table : {mainTable, blockTable}) {
      for (std::string_view word : table) {
        for (const char* tail : {"", "=1", "(3) = 2", "X=1", "_LEN = 4", ".5", "1", " 0x10"}) {
          lines.push_back(std::string(word) + tail);
          lines.push_back(UpperCopy(word) + tail);
          std::string lower(word);
          for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
          lines.push_back(lower + tail);
          if (word.size() > 1) lines.push_back(std::string(word.substr(0, word.size() - 1)) + tail);
        }
      }
    }
    for (const std::string& line : lines)
      EXPECT_EQ(block.MatchGiven(main.Match(line), line), block.Match(line)) << line;
  };
  check(GsdKeywordTable, GsdModuleKeywordTable);
  check(GsdKeywordTable, GsdDataTypeTable);
  // A main keyword that is a prefix of block keywords, a non-letter after it:
  // only the line tells which block keyword it has.
  const std::array<std::string_view, 3> mainTable = {"EXT", "EXT_X", "Q"};
  const std::array<std::string_view, 4> blockTable = {"EXT_X_LEN", "EXT_X", "EXTRA", "Q"};
  check(mainTable, blockTable);
}

// The matcher against the plain reading of its rule: the first keyword in
// table order that the line starts with (letter case aside), no letter after it.
int32_t PlainMatch(std::span<const std::string_view> table, std::string_view line) {
  auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
  for (size_t i = 0; i < table.size(); ++i) {
    const std::string_view word = table[i];
    if (word.empty() || line.size() < word.size()) continue;
    size_t k = 0;
    while (k < word.size() && upper(line[k]) == upper(word[k])) ++k;
    if (k < word.size()) continue;
    if (line.size() == word.size() || upper(line[k]) < 'A' || upper(line[k]) > 'Z') return static_cast<int32_t>(i);
  }
  return -1;
}

TEST(GsdKeywordMatcher, AgreesWithThePlainRule) {
  // Short keywords, keywords that are prefixes of others with and without a
  // letter after the shorter, lengths around the eight-character words, a
  // keyword in lower case and a repeated one.
  const std::array<std::string_view, 16> crafted = {"AB_C",
                                                    "A",
                                                    "AB",
                                                    "A.B",
                                                    "ABCDEFGH",
                                                    "ABCDEFGHI",
                                                    "ABCDEFGH_IJKLMNOP",
                                                    "ABCDEFGH_IJKLMNOPQ",
                                                    "ABCDEFG",
                                                    "abcd",
                                                    "#Q1",
                                                    "ABCDEFGH_IJKLMNO",
                                                    "AB",
                                                    "Z9",
                                                    "ZZZZZZZZZZZZZZZZZZZZZZZZZ",
                                                    "ZZZZZZZZZZZZZZZZ"};
  const std::vector<std::span<const std::string_view>> tables = {GsdKeywordTable, GsdModuleKeywordTable,
                                                                 GsdDataTypeTable, crafted};
  std::mt19937 random(20240611);
  auto randomBytes = [&](size_t n) {
    std::string bytes(n, '\0');
    for (char& ch : bytes) ch = static_cast<char>(random() % 4 == 0 ? "aZ_.(= 0"[random() % 8] : random() % 256);
    return bytes;
  };
  // Each line of its own allocation, so that a sanitizer build sees any read past its end.
  auto check = [](const KeywordArray& keywords, std::span<const std::string_view> table, const std::string& text) {
    const std::unique_ptr<char[]> copy(new char[text.size()]);
    std::copy(text.begin(), text.end(), copy.get());
    const std::string_view line(copy.get(), text.size());
    EXPECT_EQ(keywords.Match(line), PlainMatch(table, line)) << '"' << text << "\" of " << text.size() << " bytes";
  };
  for (std::span<const std::string_view> table : tables) {
    KeywordArray keywords;
    keywords.Assign(table);
    for (std::string_view word : table) {
      std::string lower(word), mixed(word);
      for (size_t k = 0; k < word.size(); ++k) {
        lower[k] = static_cast<char>(word[k] >= 'A' && word[k] <= 'Z' ? word[k] - 'A' + 'a' : word[k]);
        if (k % 2 == 1) mixed[k] = lower[k];
      }
      for (const std::string& cased : {std::string(word), lower, mixed}) {
        for (const char* tail : {"", "=1", "(3)", "X", "x=1", "_A", ".5", " ", "1", "#"}) {
          for (size_t cut = 1; cut <= cased.size(); ++cut) check(keywords, table, cased.substr(0, cut) + tail);
          check(keywords, table, cased + tail + randomBytes(random() % 12));
        }
      }
      // One character with its 0x20 bit flipped: another letter case, or
      // another character altogether ('_' and DEL, '.' and a control character).
      for (size_t k = 0; k < word.size(); ++k) {
        std::string flipped(word);
        flipped[k] = static_cast<char>(flipped[k] ^ 0x20);
        check(keywords, table, flipped);
        check(keywords, table, flipped + "=1");
      }
    }
    for (int n = 0; n < 20000; ++n) {
      // Random bytes, or the start of a keyword with random bytes after it.
      const std::string_view word = table[random() % table.size()];
      const std::string start(word.substr(0, random() % (word.size() + 1)));
      check(keywords, table, n % 2 == 0 ? randomBytes(1 + random() % 40) : start + randomBytes(1 + random() % 12));
    }
    check(keywords, table, std::string(1, '\0'));
    check(keywords, table, std::string(40, '\0'));
  }
}

struct NumberCase {
  std::string text;
  bool found;
  bool written;
  int32_t value;
  std::string rest;
};

TEST(GsdNumberParser, Tokens) {
  const std::string longZeros = std::string(300, '0') + "1 ,9";
  const std::vector<NumberCase> cases = {
      {"0x1F, 12", true, true, 31, "12"},
      {"12)", true, true, 12, ""},
      {"  7", true, true, 7, ""},
      {"-45 abc", true, true, -45, "bc"},
      {"abc", false, false, 0, "abc"},
      {"  \"q\" 5", false, false, 0, "\"q\" 5"},
      {"5 \"x\"", true, true, 5, "\"x\""},
      {"-", false, false, 0, "-"},
      {"-x5", true, false, 0, "5"},
      {"0-255", true, true, 0, "-255"},
      {"0x", true, true, 0, ""},
      {"0X10 0x20", true, true, 16, "0x20"},
      {"0x1x2,3", true, true, 1, "3"},
      {"99999999999", true, true, 2147483647, ""},
      {"-99999999999", true, true, -2147483647 - 1, ""},
      {"0xFFFFFFFFFF", true, true, -1, ""},
      {longZeros, true, true, 1, "9"},
      {"", false, false, 0, ""},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    int32_t value = 4711;
    const bool found = ParseGsdNumber(text, value);
    EXPECT_EQ(found, c.found) << c.text;
    EXPECT_EQ(value, c.written ? c.value : 4711) << c.text;
    EXPECT_EQ(std::string(text), c.rest) << c.text;
  }
}

TEST(GsdNumberParser, BytesAndMagnitudes) {
  std::string_view text = "-7) rest";
  uint8_t b = 99;
  EXPECT_TRUE(ParseGsdByteMagnitude(text, b));
  EXPECT_EQ(b, 7);
  EXPECT_EQ(text, "rest");

  text = "0x1234 -3";
  EXPECT_TRUE(ParseGsdByte(text, b));
  EXPECT_EQ(b, 0x34);
  EXPECT_TRUE(ParseGsdByte(text, b));
  EXPECT_EQ(b, 0xFD);

  text = "none";
  b = 42;
  EXPECT_FALSE(ParseGsdByte(text, b));
  EXPECT_EQ(b, 42);

  // A byte list separated by commas and blanks reads to its end.
  text = "0x01,2 , 3  0x04";
  std::vector<uint8_t> bytes;
  while (ParseGsdByte(text, b)) bytes.push_back(b);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(GsdTextHelpers, TextToNumberAndRemoveChar) {
  struct Case {
    std::string text;
    uint8_t mode;
    int16_t value;
  };
  const std::vector<Case> cases = {
      {"123", 0, 123}, {"70000", 0, 4464}, {"12ab", 0, 12}, {"1F", 1, 31},    {"x1f", 1, 31},
      {"0A", 1, 10},   {"FF", 1, 255},     {"7", 1, 7},     {"\xE9", 2, -23}, {"A", 2, 65},
      {"", 0, 0},      {"", 1, 0},         {"", 2, 0},      {"12", 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text, c.mode), c.value) << c.text << " mode " << int(c.mode);

  std::string s = "a-b-c-";
  EXPECT_EQ(RemoveChar(s, '-'), "abc");
  EXPECT_EQ(s, "abc");
}

// The block readers look for their end words on every line: the search must
// find a word wherever it stands, in any letter case, and never past the text.
TEST(GsdTextHelpers, ContainsNoCaseAgreesWithAPlainSearch) {
  auto plain = [](std::string_view text, std::string_view word) {
    return UpperCopy(text).find(word) != std::string::npos;
  };
  const std::vector<std::string_view> words = {"ENDMODULE", "TEXT(", "VALUE(", "UNIT_DIAG_AREA_END", "E", "EN"};
  std::vector<std::string> texts = {"", "e", "EndModule", "endmodulE", "ENDMODUL", "x EndModule", "EndModulEndModule"};
  // Every position and length around the sixteen-byte blocks, the word at the
  // very end included, and near misses just before it.
  for (size_t length = 1; length <= 70; ++length) {
    for (std::string_view word : words) {
      for (size_t at = 0; at + word.size() <= length; at += 5) {
        std::string text(length, '.');
        std::string lower(word);
        for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        text.replace(at, word.size(), at % 2 ? lower : std::string(word));
        texts.push_back(text);
        text.back() = 'x';
        texts.push_back(text);
        std::string miss(length, 'e');
        miss.replace(at, word.size() - 1, word.substr(0, word.size() - 1));
        texts.push_back(miss);
      }
    }
  }
  for (const std::string& text : texts) {
    for (std::string_view word : words) EXPECT_EQ(ContainsNoCase(text, word), plain(text, word)) << text << " / " << word;
  }
  // A search that would start in the text and read past its end finds nothing there.
  const std::string buffer = "Text(1) = \"a\" EndModule";
  EXPECT_FALSE(ContainsNoCase(std::string_view(buffer).substr(0, buffer.size() - 1), "ENDMODULE"));
  EXPECT_TRUE(ContainsNoCase(buffer, "ENDMODULE"));
}

}  // namespace
}  // namespace pb
