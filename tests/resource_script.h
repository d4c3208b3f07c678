// What a module's resource script (.rc) says, read from its text for the
// native tests, which build no resources: the BITMAP lines, the fixed
// version fields and the version strings. Only the statements our scripts
// use are read, one to a line; // comments are dropped.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace resource_script {

struct Bitmap {
  uint32_t id;
  std::string file;  // as written, relative to the script's include folders
};

struct Script {
  bool read = false;
  std::vector<Bitmap> bitmaps;
  std::vector<std::string> lines;  // trimmed, comments dropped
};

inline std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

inline Script Read(const std::string& path) {
  Script script;
  std::ifstream in(path);
  if (!in) return script;
  script.read = true;
  for (std::string line; std::getline(in, line);) {
    size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    line = Trim(line);
    if (line.empty()) continue;
    script.lines.push_back(line);
    std::istringstream words(line);
    std::string id, kind;
    words >> id >> kind;
    if (kind != "BITMAP" || id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
      script.bitmaps.push_back({static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10)),
                                rest.substr(1, rest.size() - 2)});
  }
  return script;
}

// The words after KEYWORD on its line (FILEVERSION 1, 0, 0, 0 gives
// "1", "0", "0", "0"), commas dropped; empty if the script has no such line.
inline std::vector<std::string> Fields(const Script& script, const std::string& keyword) {
  for (const std::string& line : script.lines) {
    if (line.compare(0, keyword.size() + 1, keyword + " ") != 0) continue;
    std::vector<std::string> fields;
    std::string field;
    std::istringstream words(line.substr(keyword.size()));
    while (std::getline(words, field, ',')) fields.push_back(Trim(field));
    return fields;
  }
  return {};
}

// The value of VALUE "NAME", ... : the quoted text without a trailing \0,
// or the rest of the line for numbers; empty if absent.
inline std::string Value(const Script& script, const std::string& name) {
  const std::string head = "VALUE \"" + name + "\",";
  for (const std::string& line : script.lines) {
    if (line.compare(0, head.size(), head) != 0) continue;
    std::string value = Trim(line.substr(head.size()));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
      if (value.size() >= 2 && value.compare(value.size() - 2, 2, "\\0") == 0) value.erase(value.size() - 2);
    }
    return value;
  }
  return "";
}

// The name of the string block inside StringFileInfo ("040904B0").
inline std::string StringBlock(const Script& script) {
  bool inside = false;
  for (const std::string& line : script.lines) {
    if (line == "BLOCK \"StringFileInfo\"") inside = true;
    else if (inside && line.compare(0, 7, "BLOCK \"") == 0)
      return line.substr(7, line.size() - 8);
  }
  return "";
}

}  // namespace resource_script
