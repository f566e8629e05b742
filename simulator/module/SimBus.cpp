/*
 * Reads the XML description of a simulated bus into a BusDescription. LoadBus takes the file into
 * memory and passes it to ParseBus, which reads the optional master module and then the slaves in
 * file order. The first bad value ends the parse with no result, and Fail carries its message up
 * to the caller. DecodeCfg works out a slave's data lengths from its configuration bytes and so
 * also decides whether the slave is accepted.
 */
#include "SimBus.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace sim {

namespace {

// The low six bits hold the count less one, and bit 6 doubles it for words: 0x43 is four words, so
// 8 bytes.
uint16_t LengthOf(uint8_t lengthByte) {
  const uint16_t n = static_cast<uint16_t>((lengthByte & 0x3F) + 1);
  return (lengthByte & 0x40) ? static_cast<uint16_t>(2 * n) : n;
}

// Accepts decimal and 0x-prefixed hex; false for anything else or out of range.
bool ParseNumber(const char* text, unsigned long max, unsigned long& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text, &end, 0);
  // Refuses text without digits as well as trailing characters such as in "12x". The output is
  // written only on success.
  if (end == text || *end != '\0' || parsed > max) return false;
  value = parsed;
  return true;
}

// "01.05" -> {0x01, 0x05}
bool ParseVersion(const char* text, std::array<uint8_t, 2>& version) {
  if (text == nullptr) return false;
  unsigned hi = 0, lo = 0;
  char rest = 0;
  std::istringstream in(text);
  in >> std::hex >> hi >> rest >> lo;
  // Both parts are hexadecimal, so "02.10" becomes {0x02, 0x10}. On failure the target keeps its
  // old value.
  if (!in || rest != '.' || hi > 0xFF || lo > 0xFF) return false;
  version = {static_cast<uint8_t>(hi), static_cast<uint8_t>(lo)};
  return true;
}

bool ParseBytes(const char* text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Null or blank text gives an empty list and counts as success; a caller that needs bytes must
  // test for that itself.
  std::istringstream in(text == nullptr ? "" : text);
  std::string word;
  while (in >> word) {
    unsigned long value = 0;
    if (!ParseNumber(word.c_str(), 0xFF, value)) return false;
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

// Returns false so that a caller can report and leave in one statement; a null error pointer just
// drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

bool ReadModule(const pugi::xml_node& node, ModuleIdentity& identity, std::string* error) {
  // The element is optional, and so is each attribute below: what is absent keeps the default from
  // ModuleIdentity.
  if (!node) return true;
  struct VersionField {
    const char* attribute;
    std::array<uint8_t, 2>* target;
  };
  for (const VersionField& field :
       {VersionField{"bootloaderVersion", &identity.bootloaderVersion},
        VersionField{"versionAt2", &identity.versionAt2}, VersionField{"versionAt4", &identity.versionAt4},
        VersionField{"moduleVersion", &identity.moduleVersion}}) {
    const pugi::xml_attribute attribute = node.attribute(field.attribute);
    if (attribute && !ParseVersion(attribute.value(), *field.target)) {
      return Fail(error, std::string("MasterModule: bad ") + field.attribute);
    }
  }
  unsigned long value = 0;
  // Returns true for an absent attribute, so the && chain below goes on past it and stops at the
  // first bad one. Earlier fields may be assigned by then, but ParseBus discards the whole
  // description.
  auto number = [&](const char* name, unsigned long min, unsigned long max, auto assign) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return true;
    if (!ParseNumber(attribute.value(), max, value) || value < min) {
      return Fail(error, std::string("MasterModule: bad ") + name);
    }
    assign(value);
    return true;
  };
  return number("serialNumber", 0, 0xFFFFFFFFul,
                [&](unsigned long v) { identity.serialNumber = static_cast<uint32_t>(v); }) &&
         number("vendor", 0, 0xFFFF, [&](unsigned long v) { identity.vendor = static_cast<uint16_t>(v); }) &&
         number("fieldbusType", 0, 0xFFFF,
                [&](unsigned long v) { identity.fieldbusType = static_cast<uint16_t>(v); }) &&
         number("moduleType", 0, 0xFFFF, [&](unsigned long v) { identity.moduleType = static_cast<uint16_t>(v); }) &&
         number("inputImageSize", 0, 8192,
                [&](unsigned long v) { identity.inputImageSize = static_cast<uint16_t>(v); }) &&
         number("outputImageSize", 0, 8192,
                [&](unsigned long v) { identity.outputImageSize = static_cast<uint16_t>(v); });
}

bool ReadSlave(const pugi::xml_node& node, SimSlave& slave, std::string* error) {
  unsigned long value = 0;
  // A missing attribute reads as empty text, which ParseNumber refuses, so address and identNumber
  // are mandatory.
  if (!ParseNumber(node.attribute("address").value(), 125, value)) return Fail(error, "Slave: bad address");
  slave.address = static_cast<uint8_t>(value);
  const std::string where = "Slave " + std::to_string(slave.address) + ": ";
  if (!ParseNumber(node.attribute("identNumber").value(), 0xFFFF, value)) return Fail(error, where + "bad identNumber");
  slave.identNumber = static_cast<uint16_t>(value);
  slave.name = node.attribute("name").value();
  slave.gsdFile = node.attribute("gsd").value();
  if (!ParseBytes(node.attribute("cfg").value(), slave.cfg) || slave.cfg.empty() || slave.cfg.size() > 244) {
    return Fail(error, where + "bad cfg");
  }
  // Beyond the 244 configuration bytes allowed above, decoding also limits the data to 244 bytes
  // in each direction.
  const CfgLengths lengths = DecodeCfg(slave.cfg);
  if (!lengths.valid) return Fail(error, where + "cfg does not decode");
  slave.inputBytes = lengths.inputBytes;
  slave.outputBytes = lengths.outputBytes;
  // The default applies only when the attribute is absent; an empty or misspelt value is an error.
  const std::string behaviour = node.attribute("behaviour").as_string("static");
  if (behaviour == "static") {
    slave.behaviour = SlaveBehaviour::Static;
  } else if (behaviour == "echo") {
    slave.behaviour = SlaveBehaviour::Echo;
  } else if (behaviour == "count") {
    slave.behaviour = SlaveBehaviour::Count;
  } else {
    return Fail(error, where + "unknown behaviour");
  }
  // With the six standard bytes, 238 bytes of extended diagnosis make 244 in all. A missing
  // attribute means none.
  if (!ParseBytes(node.attribute("diagnosis").value(), slave.extDiagnosis) || slave.extDiagnosis.size() > 238) {
    return Fail(error, where + "bad diagnosis");
  }
  slave.present = node.attribute("present").as_bool(true);
  return true;
}

}  // namespace

CfgLengths DecodeCfg(const std::vector<uint8_t>& cfg) {
  CfgLengths lengths;
  unsigned inputs = 0, outputs = 0;
  size_t i = 0;
  while (i < cfg.size()) {
    const uint8_t b = cfg[i++];
    if ((b & 0x30) != 0) {
      // Compact format: the low four bits hold the count less one, bit 6 selects words, and bits 4
      // and 5 select input and output. 0x71 is two words, so 4 bytes each way.
      const uint16_t n = static_cast<uint16_t>(((b & 0x0F) + 1) * ((b & 0x40) ? 2 : 1));
      if (b & 0x10) inputs += n;
      if (b & 0x20) outputs += n;
      continue;
    }
    const unsigned kind = b >> 6;
    const size_t vendorBytes = b & 0x0F;
    const size_t lengthBytes = kind == 3 ? 2 : (kind == 0 ? 0 : 1);
    // The identifier byte is already consumed, so this makes sure that its length and vendor bytes
    // exist before they are read. On failure both lengths stay 0.
    if (i + lengthBytes + vendorBytes > cfg.size()) {
      lengths.valid = false;
      return lengths;
    }
    // With both directions present the output length comes first: 0xC0 0x01 0x43 gives 2 output
    // and 8 input bytes. Kind 0 has no length bytes and adds no data.
    if (kind == 2 || kind == 3) outputs += LengthOf(cfg[i++]);
    if (kind == 1 || kind == 3) inputs += LengthOf(cfg[i++]);
    i += vendorBytes;
  }
  // The totals are still stored when they exceed the limit, so callers must look at valid, not
  // only at the lengths.
  if (inputs > 244 || outputs > 244) lengths.valid = false;
  lengths.inputBytes = static_cast<uint16_t>(inputs);
  lengths.outputBytes = static_cast<uint16_t>(outputs);
  return lengths;
}

std::optional<BusDescription> ParseBus(const std::string& xml, std::string* error) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    Fail(error, std::string("not XML: ") + parsed.description());
    return std::nullopt;
  }
  const pugi::xml_node root = document.child("SimulatedBus");
  if (!root) {
    Fail(error, "no SimulatedBus element");
    return std::nullopt;
  }
  BusDescription bus;
  if (!ReadModule(root.child("MasterModule"), bus.module, error)) return std::nullopt;
  std::set<uint8_t> addresses;
  for (const pugi::xml_node& node : root.children("Slave")) {
    SimSlave slave;
    if (!ReadSlave(node, slave, error)) return std::nullopt;
    // insert reports false for an address already in the set, which keeps addresses unique in the
    // finished list.
    if (!addresses.insert(slave.address).second) {
      Fail(error, "Slave " + std::to_string(slave.address) + ": address used twice");
      return std::nullopt;
    }
    bus.slaves.push_back(std::move(slave));
  }
  return bus;
}

std::optional<BusDescription> LoadBus(const std::string& file, std::string* error) {
  std::string text;
  {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
      Fail(error, "cannot open " + file);
      return std::nullopt;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    std::fclose(in);
  }
  // A local string lets the file name be put before ParseBus's message, and it works even when the
  // caller passes no error pointer.
  std::string detail;
  auto bus = ParseBus(text, &detail);
  if (!bus) Fail(error, file + ": " + detail);
  return bus;
}

}  // namespace sim
