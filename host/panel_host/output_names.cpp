/*
 * Decides which files a run may write, so that no two outputs share a name and none falls on a
 * file the run reads. Outputs are compared with each other by name, as they may not exist yet,
 * while inputs are compared by file identity, which sees through different spellings of a path.
 * Claim checks a new output against the known inputs and AddInput a new input against the claimed
 * outputs, so the two may be called in either order. The folder in Outputs must be set before the
 * first Claim.
 */
#include "host/panel_host/output_names.h"

#include <cstring>

#include "host/common/path_parts.h"
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "host/common/text_builder.h"
#include "host/common/text_lines.h"

namespace output_names {
namespace {

using text_builder::TextBuilder;

// Folds A to Z alone, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The length Windows keeps: trailing dots and spaces are not part of a name.
size_t KeptLength(const char* name) {
  // "trace.csv. " keeps 9 characters, and "..." keeps none, which Claim refuses.
  size_t n = std::strlen(name);
  while (n > 0 && (name[n - 1] == '.' || name[n - 1] == ' ')) --n;
  return n;
}

// An index tells files apart only within one volume, so both numbers must agree.
bool Same(const FileId& a, const FileId& b) { return a.volume == b.volume && a.index == b.index; }

// Appends to the reason, so AddInput can add the output's line after it.
void Overwrites(TextBuilder* reason, const char* name, const Input& input) {
  reason->Format("%s is %s this run reads (%s): the run would write over it; choose another --out or name", name,
                 input.what, input.path);
}

}  // namespace

// False means that the path could not be identified, most often because no file is there yet.
// Callers take that as no clash and not as an error.
bool IdentifyFile(const char* path, FileId* id) {
#ifdef _WIN32
  // No access asked: a file open elsewhere, or a folder, still answers.
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The file index comes in two 32-bit halves, which are joined below with the high half shifted
  // up. The handle is closed before the result is looked at, so a failed query does not leave it
  // open.
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return false;
  *id = {info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
#else
  struct stat status;
  if (stat(path, &status) != 0) return false;
  *id = {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
  return true;
#endif
}

// Only the part before the first dot counts, less its trailing spaces: "NUL.txt" and "con .csv"
// are devices. "com1.log" is one too, but "com0" and "com10" are not.
bool IsDeviceName(const char* name) {
  size_t n = 0;
  while (name[n] != '\0' && name[n] != '.') ++n;
  while (n > 0 && name[n - 1] == ' ') --n;
  char base[5] = {};
  // This must come before the copy below: base has room for four characters and the closing null
  // that its zeroing provides.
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

// Compares names as Windows does for these cases: "Trace.csv" and "trace.csv." both keep 9
// characters and are the same name.
bool SameName(const char* a, const char* b) {
  size_t n = KeptLength(a);
  if (KeptLength(b) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Returns the index of the new output, or -1 with the reason in why. The count is raised only at
// the very end, so a refused name takes no place and the next claim uses the same slot.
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
  // Line numbers above 0 are told in the reason, and other outputs are named without one.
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
  // Folder, separator and name must fit together with the closing null: "Z:/out" and "trace.csv"
  // make 6 + 1 + 9 = 16 characters.
  if (!path.Format("%s%c", outputs->folder, separator) || !path.Append(name)) {
    reason.Format("the path %s%c%s would be %u characters, more than %d", outputs->folder, separator, name,
                  unsigned(std::strlen(outputs->folder) + 1 + std::strlen(name)), kMaxPath - 1);
    return -1;
  }
  // An output that does not exist yet has no identity and cannot be an input. One that exists is
  // refused only if an input is that same file, so results of an earlier run may be written over.
  if (FileId id; IdentifyFile(output.path, &id))
    for (int i = 0; i < outputs->inputCount; ++i)
      if (Same(id, outputs->inputs[i].id)) {
        Overwrites(&reason, name, outputs->inputs[i]);
        return -1;
      }
  // The name points into the stored path, just past the separator, so it does not depend on the
  // caller's string. A copied Output would still point into the old one.
  output.name = output.path + std::strlen(outputs->folder) + 1;
  output.line = line;
  output.written = false;
  return outputs->count++;
}

bool AddInput(Outputs* outputs, const char* what, const char* path, char* why, size_t size) {
  TextBuilder reason(why, size);
  FileId id;
  // A path that cannot be identified is accepted but not listed. Reporting a file that is not
  // there is left to whoever reads it.
  if (!IdentifyFile(path, &id)) return true;
  for (int i = 0; i < outputs->inputCount; ++i)
    if (Same(id, outputs->inputs[i].id)) return true;  // read twice, one input
  if (outputs->inputCount == kMaxInputs) {
    reason.Format("more than %d input files in one run", kMaxInputs);
    return false;
  }
  Input& input = outputs->inputs[outputs->inputCount];
  input.id = id;
  // The pointer alone is kept, so the text of what must live as long as outputs.
  input.what = what;
  if (!TextBuilder(input.path, sizeof input.path).Append(path)) {
    reason.Format("the path of %s is longer than %d characters: %s", what, kMaxPath - 1, path);
    return false;
  }
  // The same check as in Claim from the other side, for outputs claimed before this input was
  // known. Those not on disk yet are passed over.
  for (int i = 0; i < outputs->count; ++i) {
    const Output& output = outputs->outputs[i];
    if (FileId other; !IdentifyFile(output.path, &other) || !Same(id, other)) continue;
    Overwrites(&reason, output.name, input);
    if (output.line > 0) reason.Format(" (the output of line %d)", output.line);
    return false;
  }
  // Raised only after all checks, so a refused input is not listed.
  outputs->inputCount += 1;
  return true;
}

// Marks the output as written when its path is handed out, before anything has been written there.
// The index must be one that Claim returned, not its -1.
const char* Written(Outputs* outputs, int index) {
  outputs->outputs[index].written = true;
  return outputs->outputs[index].path;
}

}  // namespace output_names
