// The element rules one by one: value texts, group masks, byte lists, ranges,
// tag and user parameter value elements, and reading the module element.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "model/Records.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/ValueElement.h"

namespace pb::projectfile {
namespace {

// Returns the node as pugixml itself writes it. format_raw adds no indentation or line breaks, so
// the text can be compared byte for byte with what CollectXml returns.
std::string Serialize(pugi::xml_node node) {
  struct Writer : pugi::xml_writer {
    std::string out;
    // pugixml hands its output over in pieces, so each call has to append; assigning would keep
    // only the last piece of a longer document.
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  node.print(writer, "", pugi::format_raw);
  return writer.out;
}

// The first element of a document parsed as the project file loader parses it.
struct Parsed {
  // Owns the tree: the nodes root() returns are handles into this document, so a Parsed has to
  // outlive each node taken from it.
  pugi::xml_document doc;
  explicit Parsed(const std::string& xml) {
    // Whitespace conversion in attributes and line-end normalization are left out, so a tab or
    // "\r\n" inside a value arrives as written. Text made only of whitespace gives no node, which
    // keeps the breaks between elements from showing up as children. A failed parse is only
    // recorded here: the test goes on with whatever root() then returns.
    EXPECT_TRUE(doc.load_string(xml.c_str(), pugi::parse_cdata | pugi::parse_escapes)) << xml;
  }
  pugi::xml_node root() { return doc.first_child(); }
};

TEST(ValueElementTest, IntegerAndTextValuesAreFollowedByALineBreak) {
  const std::string xml = CollectXml([](XmlOut& out) {
    out.Begin("P");
    // The smallest int is spelled as a difference because 2147483648 alone does not fit an int;
    // negating that literal would give a wider type.
    WriteIntValue(out, "A", -2147483647 - 1);
    // The text goes in as Latin-1 and comes out as UTF-8: 0xFC becomes 0xC3 0xBC. Of the markup
    // characters '&' and '<' are escaped while '>' stands as it is, which is also how pugixml
    // writes an attribute.
    WriteTextValue(out, "B", "M\xfcller & <Co>");
    // Here the line break stands inside the element, between its opening and closing tag, and none
    // follows it. The two calls above close the element at once and put the break behind it.
    WriteValueHoldingBreak(out, "C", "0");
    out.End();
  });
  EXPECT_EQ(
      xml,
      "<P><A Value=\"-2147483648\"/>\r\n<B Value=\"M\xc3\xbcller &amp; &lt;Co>\"/>\r\n<C Value=\"0\">\r\n</C></P>");
}

// The streaming writer writes what pugixml writes for the same tree, for every
// character XML 1.0 can hold.
TEST(ValueElementTest, WriterMatchesPugixmlSerialization) {
  std::string all;
  // Leaves 227 characters: the 224 from 32 to 255, plus tab, line feed and carriage return. The
  // counter is an int because a char could not reach 256 to end the loop.
  for (int c = 1; c < 256; ++c)
    if (c >= 32 || c == '\t' || c == '\n' || c == '\r') all.push_back(static_cast<char>(c));
  const std::string xml = CollectXml([&](XmlOut& out) {
    out.Begin("Root");
    out.Break();
    WriteTextValue(out, "Text", all);
    WriteTextValue(out, "Empty", "");
    out.Begin("Empty2");
    out.End();
    out.Begin("Holder");
    out.Attribute("N", -7);
    out.Break();
    WriteIntValue(out, "Inner", 42);
    out.End();
    WriteValueHoldingBreak(out, "Held", "x");
    out.End();
  });
  pugi::xml_document doc;
  // parse_ws_pcdata keeps the line breaks between the elements as text nodes. Without it they
  // would be lost in the tree, and the serialized text below could not equal what was written.
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_ws_pcdata | pugi::parse_escapes));
  EXPECT_EQ(Serialize(doc.first_child()), xml);
  EXPECT_EQ(Utf8ToLatin1(doc.first_child().child("Text").first_attribute().value()), all);
}

// Control characters XML 1.0 forbids (even as references) are kept as
// private-use characters: the file stays well-formed and reads back the same.
TEST(ValueElementTest, ControlCharactersRoundTripWithoutForbiddenReferences) {
  std::string all;
  // Starts at 0, unlike the test above, so the text also holds a NUL and is 256 bytes long.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string xml = CollectXml([&](XmlOut& out) { WriteTextValue(out, "Text", all); });
  for (int c = 0; c < 32; ++c) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    EXPECT_EQ(xml.find(static_cast<char>(c)), std::string::npos) << c;
    // Both spellings of a reference are searched for, with and without a leading zero: for 5 these
    // are "&#5;" and "&#05;".
    EXPECT_EQ(xml.find("&#" + std::to_string(c) + ";"), std::string::npos) << c;
    EXPECT_EQ(xml.find("&#0" + std::to_string(c) + ";"), std::string::npos) << c;
  }
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_ws_pcdata | pugi::parse_escapes));
  // value() is a C string, which a real NUL would end early. All 256 bytes can come back only
  // because the NUL is stored as a character of its own, U+E000, and turned back into 0 here.
  EXPECT_EQ(Utf8ToLatin1(doc.child("Text").first_attribute().value()), all);
}

TEST(ValueElementTest, ReadersTakeTheAttributeNamedValue) {
  // Each refused element misses in another way: A has a misspelled attribute, D has none, E
  // differs in case only, and F has the attribute twice, where taking either one would be a guess.
  // C shows that a foreign attribute in front does no harm.
  Parsed p("<P><A Val=\" 12 \"/><C Other=\"9\" Value=\"-5\"/><D/><E value=\"3\"/><F Value=\"1\" Value=\"2\"/></P>");
  EXPECT_EQ(Int32Value(p.root().child("C")), -5);
  for (const char* name : {"A", "D", "E", "F"}) EXPECT_THROW(Int32Value(p.root().child(name)), MalformedProjectFile);
}

// A number is the whole text: what is not a number, or one the field cannot
// hold, is refused naming the element and the text, never read as a prefix,
// as 0 or saturated.
TEST(ValueElementTest, NumbersAreWholeNumbersOfTheirField) {
  struct Case {
    std::string value;
    // Both bounds belong to the range: INT32_MIN is read with first set to INT32_MIN, and
    // INT64_MAX with last set to INT64_MAX.
    int64_t first, last;
    std::optional<int64_t> read;
    std::string reason;  // part of the refusal
  };
  // Blanks around the number and a leading plus are taken, a blank inside is not. The two refusals
  // look different: a text that is no number is quoted, a number out of range is not. The number
  // of 23 digits fits no 64-bit integer, yet it is reported with all its digits as out of range,
  // not as a text that is no number.
  const std::vector<Case> cases = {
      {"7", 0, 10, 7, ""},
      {" +7\t", 0, 10, 7, ""},
      {"-2147483648", INT32_MIN, INT32_MAX, INT32_MIN, ""},
      {"9223372036854775807", 0, INT64_MAX, INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, 0, INT64_MIN, ""},
      {"0x04", 0, 126, std::nullopt, "V \"0x04\" is not a whole number"},
      {"four", 0, 126, std::nullopt, "V \"four\" is not a whole number"},
      {"12abc", 0, 126, std::nullopt, "V \"12abc\" is not a whole number"},
      {"1 2", 0, 126, std::nullopt, "V \"1 2\" is not a whole number"},
      {"", 0, 126, std::nullopt, "V \"\" is not a whole number"},
      {"-", 0, 126, std::nullopt, "V \"-\" is not a whole number"},
      {"99999999999", 0, INT32_MAX, std::nullopt, "V 99999999999 is outside 0..2147483647"},
      {"-5", 0, 126, std::nullopt, "V -5 is outside 0..126"},
      {"99999999999999999999999", 0, 126, std::nullopt, "V 99999999999999999999999 is outside 0..126"},
  };
  for (const Case& c : cases) {
    // The value is pasted into the XML unescaped, so a new case must not hold a quote, '<' or '&'.
    Parsed p("<V Value=\"" + c.value + "\"/>");
    if (c.read) {
      EXPECT_EQ(NumberValue(p.root(), c.first, c.last), *c.read) << c.value;
      continue;
    }
    try {
      NumberValue(p.root(), c.first, c.last);
      // Reached only when nothing was thrown; without this line a value wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << c.value << " was taken";
    } catch (const MalformedProjectFile& e) {
      EXPECT_EQ(std::string(e.what()), c.reason);
    }
  }
}

TEST(ValueElementTest, TextsAreLatin1InsideAndUtf8InTheFile) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
  // A character beyond Latin-1 becomes '?'; bytes of an older single-byte file stay as they were.
  EXPECT_EQ(Utf8ToLatin1("\xe2\x82\xac 5"), "? 5");
  // The literals are split after \xfc because 'f' is a hex digit too and would be read as part of
  // the escape. The final 0xC3 could begin a two-byte sequence, but the text ends there, so it
  // stays a byte.
  EXPECT_EQ(Utf8ToLatin1("Pr\xfc"
                         "fstand \xc3"),
            "Pr\xfc"
            "fstand \xc3");
  EXPECT_EQ(Utf8ToLatin1("\xc0\x80"), "\xc0\x80");  // an overlong form is no character
}

// The reading rule of texts, case by case, and each case again at every
// place of a long ASCII text (long texts are converted a word at a time, so a
// sequence may stand across a word's edge or at the text's end).
TEST(ValueElementTest, Utf8ToLatin1CasesAtEveryPlaceOfALongText) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string latin1;
  };
  // Worked through: 0xC3 0xBC carries the bits of 0xFC and becomes that one byte, while 0xC4 0x80
  // is U+0100, the first character past Latin-1, and becomes '?'. U+E000 to U+E01F go back to the
  // control characters 0 to 31, but U+E020 is just another character beyond Latin-1. The explicit
  // length of 3 keeps the text that begins with a NUL from being cut to nothing.
  const std::vector<Case> cases = {
      {"ASCII", "a<b", "a<b"},
      {"two-byte Latin-1", "\xc3\xbc\xc2\x80\xc3\xbf", "\xfc\x80\xff"},
      {"beyond Latin-1", "\xc4\x80|\xe2\x82\xac|\xf0\x9f\x98\x80|\xf4\x8f\xbf\xbf", "?|?|?|?"},
      {"a surrogate's form reads as a character", "\xed\xa0\x80", "?"},
      {"control characters as the file keeps them", std::string("\xee\x80\x80\xee\x80\x9f\xee\x80\xa0", 9),
       std::string("\x00\x1f?", 3)},
      {"overlong forms are bytes", "\xc0\x80\xc1\xbf\xe0\x80\x80\xf0\x80\x80\x80",
       "\xc0\x80\xc1\xbf\xe0\x80\x80\xf0\x80\x80\x80"},
      {"beyond U+10FFFF and five-byte forms are bytes", "\xf4\x90\x80\x80\xf5\x80\x80\x80\xf8\x88\x80\x80\x80",
       "\xf4\x90\x80\x80\xf5\x80\x80\x80\xf8\x88\x80\x80\x80"},
      {"a stray continuation byte", "\x80z\xbf", "\x80z\xbf"},
      {"a cut sequence before a valid one", "\xe2\xc3\xbc\xf0\x9f\x98\xc3\xa4", "\xe2\xfc\xf0\x9f\x98\xe4"},
      {"a sequence cut by a character", "\xc3(\xe2\x82(", "\xc3(\xe2\x82("},
      {"Latin-1 bytes of an older file",
       "Pr\xfc"
       "fstand \xd6l",
       "Pr\xfc"
       "fstand \xd6l"},
  };
  // Kept apart from the cases above because those are also tried with a tail, and the point here
  // is that nothing follows the sequence.
  const std::vector<std::string> ends = {"\xc3", "\xe2\x82", "\xf0\x9f\x98"};  // cut by the text's end
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToLatin1(c.utf8), c.latin1) << c.name;
    // Twenty starting places cover each offset within an eight-byte word at least twice. The tails
    // of 0, 1, 7, 8 and 17 characters put the end of the text at the case itself, within a word of
    // it, and more than two words on.
    for (size_t before = 0; before <= 19; ++before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{17}}) {
        const std::string head(before, 'h'), tail(after, 't');
        // Asserts, so that the first wrong place ends the test; one fault would otherwise be
        // reported for up to a hundred placements of each case.
        ASSERT_EQ(Utf8ToLatin1(head + c.utf8 + tail), head + c.latin1 + tail)
            << c.name << " at " << before << "+" << after;
      }
    }
  }
  for (const std::string& cut : ends) {
    for (size_t before = 0; before <= 19; ++before) {
      const std::string head(before, 'h');
      ASSERT_EQ(Utf8ToLatin1(head + cut), head + cut) << before;
    }
  }
  EXPECT_EQ(Utf8ToLatin1(""), "");
  // A long text of words and characters beyond ASCII, as comments are.
  std::string latin1;
  // Each line takes 15 bytes of UTF-8 plus its number, so from 10 on the lines are 17, 18 and then
  // 19 bytes long. That moves the two-byte sequences through all offsets of an eight-byte word.
  for (int i = 0; i < 5000; ++i)
    latin1 +=
        "Stra\xdf"
        "e " +
        std::to_string(i) +
        " \xb0"
        "C;\r\n";
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(latin1)), latin1);
}

TEST(ValueElementTest, GroupMasks) {
  EXPECT_EQ(MaskText(0), "00000000");
  EXPECT_EQ(MaskText(255), "11111111");
  // The highest bit is written first: 0x81 has bits 7 and 0 set, hence a 1 at either end.
  EXPECT_EQ(MaskText(0x81), "10000001");
  EXPECT_EQ(MaskText(0x04), "00000100");
  // Eight characters are bits; fewer (older files) a decimal mask.
  const std::vector<std::pair<std::string, std::optional<uint8_t>>> cases = {
      {"00000101", 5},
      {"12", 12},
      {"5", 5},
      {"10000001", 129},
      {"255", 255},
      {"300", std::nullopt},
      {"-1", std::nullopt},
      {"00000x11", std::nullopt},
      {"11x00000", std::nullopt},
      {"000000011", std::nullopt},
      {"0000a101", std::nullopt},
      {"", std::nullopt},
      {"0x3", std::nullopt},
  };
  // The length decides how a text is read: "10000001" has eight characters and gives 128 + 1 =
  // 129, "12" is the decimal number twelve. Nine digits are refused even where their decimal
  // value, as in "000000011", would fit. One wrong character anywhere refuses the whole text.
  for (const auto& [text, mask] : cases) EXPECT_EQ(ParseMaskText(text), mask) << text;
}

TEST(ValueElementTest, ByteListsAndRanges) {
  EXPECT_EQ(ByteListText({1, 171, 16}), "0x01 0xAB 0x10");
  EXPECT_EQ(ByteListText({}), "");
  const std::vector<uint8_t> three = {1, 171, 16};
  // Blanks, tabs, line breaks, commas and semicolons all separate.
  EXPECT_EQ(ParseByteListText("0x01,0xab;0x10"), three);
  // The digits are hexadecimal with or without the prefix: "10" is 16, not ten.
  EXPECT_EQ(ParseByteListText("1 AB 10"), three);
  // Every hex digit in either case.
  EXPECT_EQ(ParseByteListText("0x01 0x23 0x45 0x67 0x89 0xab 0xcd 0xef 0xAB 0xCD 0xEF 0xfF"),
            (std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0xFF}));
  // A run of separators counts as one, also at either end, so no empty entry turns into a byte. A
  // single digit is a whole byte.
  EXPECT_EQ(ParseByteListText("  0x0A\t0a\nA ,, "), (std::vector<uint8_t>{10, 10, 10}));
  EXPECT_TRUE(ParseByteListText("").empty());
  EXPECT_THROW(ParseByteListText("0x01 0xZZ"), MalformedProjectFile);
  // Texts as long as a save's form of two bytes that are not in it: read
  // token by token, a loose token named.
  const std::vector<uint8_t> two = {1, 171};
  // All five have the nine characters of "0x01 0xAB", so length alone cannot tell them from the
  // saved form. A token such as "8xAB" is still read as 0xAB, but it is reported through the
  // second argument.
  for (const std::string_view text : {"0x01,0xAB", "0X01 0XAB", "0x01\t0xAB", "0x01 8xAB", "8x01 0xAB"}) {
    std::vector<std::string> loose;
    EXPECT_EQ(ParseByteListText(text, &loose), two) << text;
    // Only the tokens with an 8 in place of the 0 count as loose; other separators or a capital X
    // do not.
    EXPECT_EQ(loose.size(), text.find('8') != std::string_view::npos ? 1u : 0u) << text;
  }
  std::string longest;
  // 1638 bytes make 4 + 1637 * 5 = 8189 characters and are still read; one more byte makes 8194
  // and the list is refused.
  for (int i = 0; i < 1638; ++i) longest += i ? " 0x01" : "0x01";
  EXPECT_EQ(ParseByteListText(longest).size(), 1638u);
  EXPECT_THROW(ParseByteListText(longest + " 0x01"), MalformedProjectFile);

  EXPECT_EQ(RangeText(12, 0), "-");
  EXPECT_EQ(RangeText(12, 1), "12");
  // The arguments are a start and a count, so the last address is 12 + 4 - 1 = 15.
  EXPECT_EQ(RangeText(12, 4), "12..15");
  // Only the start comes back, never the length. "-" reads as 0, which a caller cannot tell from a
  // range that starts at 0, while an unreadable text gives nullopt. The part behind the dots is
  // checked all the same: "12..x" is refused.
  EXPECT_EQ(ParseRangeText("-"), 0);
  EXPECT_EQ(ParseRangeText("12..15"), 12);
  EXPECT_EQ(ParseRangeText("12"), 12);
  for (const char* text : {"abc", "", "12..", "1x..4", "12..x", "4294967296"})
    EXPECT_EQ(ParseRangeText(text), std::nullopt) << text;
}

TEST(TagElementTest, WritesFiveValuesAndReadsThemBack) {
  TagRecord speed;
  speed.Name = "Speed";
  speed.Type = 8;  // INT
  // A position is the byte times ten plus the bit: 20 is byte 2, bit 0, and 37 is byte 3, bit 7.
  // Together they span the 16 bits of an INT.
  speed.SetStartPos(20);
  speed.SetEndPos(37);
  speed.Format = 1;
  const std::string xml = CollectXml([&](XmlOut& out) {
    out.Begin("m_InputTagList");
    // Writes only the five children. The caller opens and closes the list element around them, and
    // its name is what tells input from output tags.
    WriteTagElement(speed, out);
    out.End();
  });
  EXPECT_EQ(xml,
            "<m_InputTagList><Name Value=\"Speed\"/>\r\n<typeName Value=\"INT\"/>\r\n<StartPos Value=\"20\"/>\r\n"
            "<EndPos Value=\"37\"/>\r\n<Format Value=\"1\"/>\r\n</m_InputTagList>");

  Parsed p(xml);
  TagRecord back;
  LoadInfoList info;
  ReadTagElement(back, p.root(), info);
  EXPECT_EQ(back.Name, "Speed");
  EXPECT_EQ(back.Type, 8u);
  EXPECT_EQ(back.StartPos, 20);
  EXPECT_EQ(back.EndPos, 37);
  EXPECT_EQ(back.Format, 1);
  // The element holds no bytes or lengths, only the two positions, so these three have to be
  // worked out again while reading.
  EXPECT_EQ(back.FirstByte, speed.FirstByte);
  EXPECT_EQ(back.LastByte, speed.LastByte);
  EXPECT_EQ(back.BitLength, speed.BitLength);
  EXPECT_TRUE(info.lines.empty());
}

TEST(TagElementTest, LegacyElementsAndTypeNames) {
  struct Case {
    std::string children;
    uint32_t type;
    int format;
    std::vector<std::string> lines;
  };
  // A VariantTyp code is translated to a tag type and leaves a line; a code without a counterpart
  // gives type 0 and a line too. typeName is the current form and leaves none. Children are
  // handled in document order, which is why a tag whose name comes after its code is still called
  // "no valid Tag!".
  const std::vector<Case> cases = {
      {"<Name Value=\"Flow\"/><VariantTyp Value=\"18\"/>", 14, 0, {"Tag: Flow VariantType: 18 -> DataType: UINT"}},
      {"<Name Value=\"Flow\"/><VariantTyp Value=\"25\"/>", 0, 0, {"Tag: Flow VariantType 25 -> DataType: EMPTY"}},
      {"<Name Value=\"Flow\"/><VariantTyp Value=\"-3\"/>", 0, 0, {"Tag: Flow VariantType -3 -> DataType: EMPTY"}},
      // The line names the tag as it stands when the code is met.
      {"<VariantTyp Value=\"4\"/><Name Value=\"Flow\"/>",
       9,
       0,
       {"Tag: no valid Tag! VariantType: 4 -> DataType: REAL"}},
      // Whichever type element comes last wins.
      {"<VariantTyp Value=\"2\"/><typeName Value=\"WORD\"/>",
       15,
       0,
       {"Tag: no valid Tag! VariantType: 2 -> DataType: INT"}},
      {"<typeName Value=\"EMPTY\"/>", 0, 0, {}},
      {"<hbf Value=\"1\"/><SignFlag Value=\"1\"/><Comment Value=\"x\"/>", 0, 1, {}},
      {"<Format Value=\"3\"/>", 0, 3, {}},
  };
  for (const Case& c : cases) {
    Parsed p("<m_OutputTagList>" + c.children + "</m_OutputTagList>");
    TagRecord tag;
    // Fresh for each case, since lines are collected in it and those of the case before would be
    // compared as well.
    LoadInfoList info;
    ReadTagElement(tag, p.root(), info);
    EXPECT_EQ(tag.Type, c.type) << c.children;
    EXPECT_EQ(tag.Format, c.format) << c.children;
    EXPECT_EQ(info.lines, c.lines) << c.children;
  }
}

// What the tag calls refuse in a tag text, a tag element cannot hold either.
TEST(TagElementTest, ValuesTheTagCallsRefuseAreRefused) {
  // A position passes two checks. First the number must lie in 0..2147483647, which stops -1. Then
  // it is split: 19 is byte 1, bit 9, and there is no bit 9; 2147483647 gives byte 214748364, one
  // more than allowed. Type names must match in case.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<typeName Value=\"int\"/>", "typeName \"int\" names no tag type"},
      {"<typeName Value=\"Real\"/>", "typeName \"Real\" names no tag type"},
      {"<Format Value=\"300\"/>", "Format 300 is outside 0..3"},
      {"<Format Value=\"-1\"/>", "Format -1 is outside 0..3"},
      {"<hbf Value=\"4\"/>", "hbf 4 is outside 0..3"},
      {"<StartPos Value=\"19\"/>", "StartPos: tag first bit 9 is outside 0..7"},
      {"<EndPos Value=\"-1\"/>", "EndPos -1 is outside 0..2147483647"},
      {"<EndPos Value=\"2147483647\"/>", "EndPos: tag last byte 214748364 is outside 0..214748363"},
      {"<StartPos Value=\"1.5\"/>", "StartPos \"1.5\" is not a whole number"},
      {"<Name Value=\"\"/>", "Name: a tag needs a name"},
      {"<Name Value=\"Lamp,1\"/>", "Name: the tag name \"Lamp,1\" holds a character that separates the fields"},
      {"<VariantTyp Value=\"x\"/>", "VariantTyp \"x\" is not a whole number"},
  };
  for (const auto& [children, reason] : cases) {
    Parsed p("<m_InputTagList>" + children + "</m_InputTagList>");
    TagRecord tag;
    LoadInfoList info;
    try {
      ReadTagElement(tag, p.root(), info);
      ADD_FAILURE() << children << " was taken";
    } catch (const MalformedProjectFile& e) {
      // Looks for the reason within the message, so the refusal may say more around it.
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

TEST(TagElementTest, AnEmptyElementGivesTheDefaultTag) {
  Parsed p("<m_InputTagList/>");
  TagRecord tag;
  LoadInfoList info;
  ReadTagElement(tag, p.root(), info);
  const TagRecord fresh;
  EXPECT_EQ(tag.Name, fresh.Name);
  EXPECT_EQ(tag.BitLength, fresh.BitLength);
  EXPECT_EQ(tag.FirstByteKeepMask, fresh.FirstByteKeepMask);
}

TEST(UserPrmValueElementTest, WriteAndReadRules) {
  const std::string xml = CollectXml([](XmlOut& out) {
    out.Begin("ExtUserPrmDataObjectRef");
    // The order is offset, reference, value, the same in which the three children are written.
    WriteUserPrmValueElement({0, 1, -1}, out);
    out.End();
  });
  EXPECT_EQ(xml,
            "<ExtUserPrmDataObjectRef><m_ExtUserPrmDataOffset Value=\"0\"/>\r\n<m_ExtUserPrmDataRef Value=\"1\"/>\r\n"
            "<Value Value=\"-1\"/>\r\n</ExtUserPrmDataObjectRef>");

  // The children may come in any order, and neither the unknown element nor the extra attribute V
  // disturbs the reading.
  Parsed p(
      "<E><Extra/><Value V=\"7\" Value=\"2\"/><m_ExtUserPrmDataRef Value=\"12\"/><m_ExtUserPrmDataOffset "
      "Value=\"3\"/></E>");
  ExtUserPrmDataValue value;
  ReadUserPrmValueElement(value, p.root());
  EXPECT_EQ(value, (ExtUserPrmDataValue{3, 12, 2}));

  Parsed missing("<E><m_ExtUserPrmDataOffset Value=\"4\"/></E>");
  // A missing child leaves its field as it was: only the offset changes to 4, while 7 and 9 stay.
  // Whoever calls this must therefore pass a record whose values are already meaningful.
  ExtUserPrmDataValue kept{0, 7, 9};
  ReadUserPrmValueElement(kept, missing.root());
  EXPECT_EQ(kept, (ExtUserPrmDataValue{4, 7, 9}));
}

// A parameter value element as a save writes it is read at one look, to
// what the full reader reads of it without a note; any other is left to the
// full reader (its notes and refusals), nothing read.
TEST(UserPrmValueElementTest, OneLookReadsWhatTheFullReaderReadsOrLeavesItToIt) {
  struct Case {
    const char* xml;
    bool oneLook;
  };
  // The quick reader takes only digits with an optional minus, within 32 bits: 2147483647 passes
  // and 2147483648 does not. "+5" and " 5 " are good numbers, but no save writes them so. Repeated
  // children or attributes, foreign ones and loose text are left to the full reader too.
  const Case cases[] = {
      {"<E><m_ExtUserPrmDataOffset Value=\"3\"/><m_ExtUserPrmDataRef Value=\"12\"/><Value "
       "Value=\"-2147483648\"/></E>",
       true},
      {"<E><Value Value=\"2147483647\"/><m_ExtUserPrmDataOffset Value=\"0\"/></E>", true},  // one missing
      {"<E/>", true},
      {"<E><Value Value=\"007\"/></E>", true},
      {"<E><Value Value=\"+5\"/></E>", false},
      {"<E><Value Value=\" 5 \"/></E>", false},
      {"<E><Value Value=\"-\"/></E>", false},
      {"<E><Value Value=\"\"/></E>", false},
      {"<E><Value Value=\"0x5\"/></E>", false},
      {"<E><Value Value=\"2147483648\"/></E>", false},
      {"<E><Value Value=\"-2147483649\"/></E>", false},
      {"<E><Value Value=\"1234567890123456789\"/></E>", false},
      {"<E><Value Lang=\"de\" Value=\"5\"/></E>", false},
      {"<E><Value Valeu=\"5\"/></E>", false},
      {"<E><Value Value=\"5\" Value=\"6\"/></E>", false},
      {"<E><Value Value=\"5\"/><Value Value=\"6\"/></E>", false},
      {"<E Lang=\"de\"><Value Value=\"5\"/></E>", false},
      {"<E><Extra Value=\"1\"/><Value Value=\"5\"/></E>", false},
      {"<E>text<Value Value=\"5\"/></E>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Parsed p(c.xml);
    // Three different values other than 0, so that a field overwritten or cleared by mistake
    // shows. Both readers start from them because a missing child keeps what is held.
    const ExtUserPrmDataValue held{1, 2, 3};
    ExtUserPrmDataValue fast = held;
    const bool oneLook = ReadUserPrmValueAsWritten(fast, p.root());
    EXPECT_EQ(oneLook, c.oneLook);
    ExtUserPrmDataValue full = held;
    std::vector<std::string> notes;
    bool refused = false;
    try {
      ReadUserPrmValueElement(full, p.root(), ElementNotes(&notes, "parameter"));
    } catch (const MalformedProjectFile&) {
      refused = true;
    }
    if (oneLook) {
      EXPECT_EQ(fast, full);
      EXPECT_FALSE(refused);
      EXPECT_TRUE(notes.empty());
    } else {
      // All or nothing: with two Value children, the 5 of the first must not stay behind once the
      // second makes the reader give up.
      EXPECT_EQ(fast, held);
      // A case the quick reader declines must give the full reader something to do: a refusal, a
      // note, or a changed value. For "+5" it is the value, {1, 2, 5} against the held {1, 2, 3}.
      EXPECT_TRUE(refused || !notes.empty() || fast != full) << "a spelling the full reader reads as is";
    }
  }
}

TEST(ModuleElementTest, ReadingTwoElementsAppendsListsAndReplacesBytes) {
  const std::string first =
      "<Module><Name Value=\"A\"/><CfgData Value=\"0x13\"/><m_FinalUserPrmData Value=\"0x01 0x02\"/>"
      "<ExtUserPrmDataObjectRef><Value Value=\"1\"/></ExtUserPrmDataObjectRef>"
      "<m_InputTagList><Name Value=\"T1\"/></m_InputTagList><InputDPRAddress Value=\"12..15\"/></Module>";
  const std::string second =
      "<Module><Name Value=\"B\"/><CfgData Value=\"0x20\"/>"
      "<ExtUserPrmDataObjectRef><Value Value=\"2\"/></ExtUserPrmDataObjectRef>"
      "<m_OutputTagList><Name Value=\"T2\"/></m_OutputTagList><OutputDPRAddress Value=\"7..99\"/></Module>";
  // One record takes both elements without being reset in between; that is what separates the
  // fields that are replaced from the lists that grow.
  ModuleRecord module;
  LoadInfoList info;
  Parsed a(first);
  ReadModuleElement(module, a.root(), info);
  EXPECT_EQ(module.InputBytes, 4u);  // 0x13: four input bytes
  EXPECT_EQ(module.InputDPRAddress, 12);
  Parsed b(second);
  ReadModuleElement(module, b.root(), info);
  EXPECT_EQ(module.Name, "B");
  // The bytes are replaced, not appended, and the counts follow them: 0x20 describes a single
  // output byte, so the four input bytes of 0x13 are gone.
  EXPECT_EQ(module.CfgData, (std::vector<uint8_t>{0x20}));
  EXPECT_EQ(module.InputBytes, 0u);
  EXPECT_EQ(module.OutputBytes, 1u);  // the count comes from the bytes, not the range
  // The range 7..99 would span 93 addresses, but only its start is kept.
  EXPECT_EQ(module.OutputDPRAddress, 7);
  EXPECT_EQ(module.m_FinalUserPrmData, (std::vector<uint8_t>{1, 2}));  // not rebuilt from the values
  ASSERT_EQ(module.ExtUserPrmDataObjectRef.size(), 2u);
  // A tag list element holds one tag, and each such element read adds an entry to the list of its
  // direction.
  EXPECT_EQ(module.m_InputTagList.size(), 1u);
  EXPECT_EQ(module.m_OutputTagList.size(), 1u);
}

TEST(ModuleElementTest, LineBreaksOfAModuleWithTwoInputTags) {
  ModuleRecord module;
  // InputBytes is not set here, so the end of "12..15" below has to come from this byte: its low
  // four bits, 3, stand for four bytes.
  module.CfgData = {0x13};
  module.InputDPRAddress = 12;
  module.m_InputTagList.resize(2);
  const std::string xml = CollectXml([&](XmlOut& out) {
    out.Begin("Module");
    WriteModuleElement(module, out);
    out.End();
  });
  // No line break may stand before the first tag list or between two of them; after the last one
  // there are two. The output range is "-" because 0x13 describes no output.
  EXPECT_NE(xml.find("<m_FinalUserPrmData Value=\"\"/><m_InputTagList>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</m_InputTagList><m_InputTagList>"), std::string::npos) << xml;
  EXPECT_NE(
      xml.find("</m_InputTagList>\r\n\r\n<InputDPRAddress Value=\"12..15\"/>\r\n<OutputDPRAddress Value=\"-\"/>\r\n"
               "</Module>"),
      std::string::npos)
      << xml;
  // Without output tags there is not even an empty list element, since reading one would add a
  // default tag.
  EXPECT_EQ(xml.find("m_OutputTagList"), std::string::npos);
}

}  // namespace
}  // namespace pb::projectfile
