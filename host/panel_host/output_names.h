// The one rule for every file the bench writes (the trace, the server's log,
// snapshots, plots, dumps, the pictures of each window and VC texture, the
// live window's files): a plain name in the output folder, that is no DOS
// device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension), that no
// other output of the run has (as Windows compares names: without regard to
// case, trailing dots and spaces ignored), and whose path fits whole. A run
// claims each name before it writes anything, where the name is known then;
// what it wrote is the list of claims that were written. No file the run
// reads (its panel file, scenario, seed file, modules) is ever one of its
// outputs: that is decided by the file itself (device and inode, volume and
// file index on Windows), so no spelling, case, link or hard link hides it.
#pragma once

#include <cstddef>

namespace output_names {

inline constexpr int kMaxPath = 260;  // MAX_PATH, the terminator included
inline constexpr int kMaxOutputs = 512;

struct Output {
  char path[kMaxPath];
  const char* name;  // within path
  int line;          // the scenario line that asked for it; 0: the run itself
  bool written;
};

// A file as the system knows it, whatever path names it.
struct FileId {
  unsigned long long volume;
  unsigned long long index;
};

inline constexpr int kMaxInputs = 128;

struct Input {
  FileId id;
  const char* what;  // "the scenario", "the panel file", ...
  char path[kMaxPath];
};

struct Outputs {
  const char* folder;
  Output outputs[kMaxOutputs];
  int count;
  Input inputs[kMaxInputs];
  int inputCount;
};

// The file at path: false when there is none (or it cannot be asked).
bool IdentifyFile(const char* path, FileId* id);

// A name Windows would open as a device: its part before the first dot,
// trailing spaces dropped, is CON, PRN, AUX, NUL, COM1-9 or LPT1-9.
bool IsDeviceName(const char* name);
// The same file to Windows: case ignored, trailing dots and spaces ignored.
bool SameName(const char* a, const char* b);

// FOLDER\NAME claimed for this run: its index, or -1 with why in the words
// of a message ("not a plain file name ...", "COM1.png is a device name on
// Windows", "trace.csv is already an output of this run (line 3)", "the path
// ... would be 270 characters, more than 259", "live.txt is the scenario this
// run reads (...)").
int Claim(Outputs* outputs, const char* name, int line, char* why, size_t size);

// A file the run reads, what it is in words: false with why when an output
// claimed already is that file. A path that names no file is no input.
bool AddInput(Outputs* outputs, const char* what, const char* path, char* why, size_t size);

// The path of a claimed output, marked as written.
const char* Written(Outputs* outputs, int index);

}  // namespace output_names
