#include "host/panel_host/output_names.h"

#include <cstring>

#include "host/common/path_parts.h"
#include <initializer_list>

#include "host/common/text_builder.h"
#include "host/panel_files/text_lines.h"

namespace output_names {
namespace {

using text_builder::TextBuilder;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The length Windows keeps: trailing dots and spaces are not part of a name.
size_t KeptLength(const char* name) {
  size_t n = std::strlen(name);
  while (n > 0 && (name[n - 1] == '.' || name[n - 1] == ' ')) --n;
  return n;
}

}  // namespace

bool IsDeviceName(const char* name) {
  size_t n = 0;
  while (name[n] != '\0' && name[n] != '.') ++n;
  while (n > 0 && name[n - 1] == ' ') --n;
  char base[5] = {};
  if (n < 3 || n > 4) return false;
  for (size_t i = 0; i < n; ++i) base[i] = Lower(name[i]);
  if (n == 3) {
    for (const char* device : {"con", "prn", "aux", "nul"})
      if (std::strcmp(base, device) == 0) return true;
    return false;
  }
  bool port = std::strncmp(base, "com", 3) == 0 || std::strncmp(base, "lpt", 3) == 0;
  return port && base[3] >= '1' && base[3] <= '9';
}

bool SameName(const char* a, const char* b) {
  size_t n = KeptLength(a);
  if (KeptLength(b) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int Claim(Outputs* outputs, const char* name, int line, char* why, size_t size) {
  TextBuilder reason(why, size);
  if (!text_lines::IsPlainFileName(name) || KeptLength(name) == 0) {
    reason.Format("not a plain file name (letters, digits, - _ .): %s", name);
    return -1;
  }
  if (IsDeviceName(name)) {
    reason.Format("%s is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9), not a file", name);
    return -1;
  }
  for (int i = 0; i < outputs->count; ++i) {
    const Output& other = outputs->outputs[i];
    if (!SameName(other.name, name)) continue;
    if (other.line > 0) reason.Format("%s is already an output of this run (line %d: %s)", name, other.line, other.name);
    else reason.Format("%s is already an output of this run (%s)", name, other.name);
    return -1;
  }
  if (outputs->count == kMaxOutputs) {
    reason.Format("more than %d output files in one run", kMaxOutputs);
    return -1;
  }
  Output& output = outputs->outputs[outputs->count];
  TextBuilder path(output.path, sizeof output.path);
  char separator = path_parts::SeparatorOf(outputs->folder);  // "Z:/out/trace.csv"
  if (!path.Format("%s%c", outputs->folder, separator) || !path.Append(name)) {
    reason.Format("the path %s%c%s would be %u characters, more than %d", outputs->folder, separator, name,
                  unsigned(std::strlen(outputs->folder) + 1 + std::strlen(name)), kMaxPath - 1);
    return -1;
  }
  output.name = output.path + std::strlen(outputs->folder) + 1;
  output.line = line;
  output.written = false;
  return outputs->count++;
}

const char* Written(Outputs* outputs, int index) {
  outputs->outputs[index].written = true;
  return outputs->outputs[index].path;
}

}  // namespace output_names
