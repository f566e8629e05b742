// A refusal of monitor mode while a GSD file is missing, read against what
// the test knows of the project: whether a change was made since the load,
// which installed files give another share than the checksum was counted
// with, and which files are missing. A reason that is not so is a fault,
// whichever reason the engine chose.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace itest {

struct RefusalFacts {
  // A call changed the project since it was loaded.
  bool changedSinceLoad = false;
  // The installed files that give what a download sends other values than
  // the checksum was counted with.
  std::vector<std::string> revised;
  // The files the checksum counts that are not installed.
  std::vector<std::string> missing;
  // Every file the project names, missing or not.
  std::vector<std::string> files;
};

namespace refusal_detail {

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The files the refusal names as giving other values: the words before "
// what a download sends other values", back to the sentence's start.
inline std::vector<std::string> NamedRevised(const std::string& why, bool& found) {
  static const std::string kTail = " what a download sends other values than the checksum was counted with";
  const size_t end = why.find(kTail);
  found = end != std::string::npos;
  if (!found) return {};
  const size_t start = why.rfind(": ", end) == std::string::npos ? 0 : why.rfind(": ", end) + 2;
  std::string sentence = why.substr(start, end - start);
  if (const size_t stop = sentence.rfind(". "); stop != std::string::npos) sentence = sentence.substr(stop + 2);
  std::vector<std::string> names;
  for (const char* lead : {"GSD files ", "GSD file "}) {
    if (sentence.rfind(lead, 0) != 0) continue;
    std::string list = sentence.substr(std::string(lead).size());
    for (const char* verb : {" gives", " give"})
      if (list.ends_with(verb)) list.resize(list.size() - std::string(verb).size());
    for (std::string& part : list.empty() ? std::vector<std::string>{} : std::vector<std::string>{list}) {
      size_t at = 0;
      while (at < part.size()) {
        size_t comma = part.find(", ", at);
        size_t andAt = part.find(" and ", at);
        const size_t next = std::min(comma, andAt);
        names.push_back(part.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + (next == comma ? 2 : 5);
      }
    }
    break;
  }
  return names;
}

}  // namespace refusal_detail

// Each fault of the refusal `why` against `facts`; none where every reason
// it gives is so: "changed" only after a change since the load, "revised"
// only where an installed file gives another share, naming each such file
// and no other, and each missing file named once (no installed one named).
inline std::vector<std::string> RefusalFaults(const std::string& why, const RefusalFacts& facts) {
  std::vector<std::string> faults;
  if (!facts.changedSinceLoad && why.find("was changed while a GSD file") != std::string::npos)
    faults.push_back("says the project was changed, and nothing was changed since the load");
  bool saysRevised = false;
  std::vector<std::string> named = refusal_detail::NamedRevised(why, saysRevised);
  if (saysRevised && facts.revised.empty())
    faults.push_back("says an installed file gives other values, and none does");
  if (saysRevised && !facts.revised.empty()) {
    std::vector<std::string> expected = facts.revised;
    std::sort(expected.begin(), expected.end());
    std::sort(named.begin(), named.end());
    if (named != expected) {
      std::string list;
      for (const std::string& name : named) list += " " + name;
      std::string revised;
      for (const std::string& name : expected) revised += " " + name;
      faults.push_back("names as revised" + (list.empty() ? std::string(" no file") : list) + ", where" + revised +
                       (expected.size() == 1 ? " is" : " are"));
    }
  }
  for (const std::string& file : facts.files) {
    const bool missing = std::find(facts.missing.begin(), facts.missing.end(), file) != facts.missing.end();
    const size_t said = refusal_detail::Count(why, file + " is not installed");
    if (missing && said != 1)
      faults.push_back("names the missing " + file + " " + std::to_string(said) + " times, not once");
    if (!missing && said > 0) faults.push_back("names the installed " + file + " as not installed");
  }
  return faults;
}

}  // namespace itest
