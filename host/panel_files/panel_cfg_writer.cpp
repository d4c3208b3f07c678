/*
 * Rewrites the position and size numbers of chosen gauge lines in a panel file's text and puts the
 * result in the old file's place, keeping the other bytes as they were. WriteFile resolves the
 * path, reads the file whole, has Rewrite build the new text in memory, makes a backup if the
 * session has none, then writes a new file beside the old and renames it in. Rewrite first finds
 * the line of each change, then copies the text through, handing those lines to RewriteGaugeLine.
 * The Change array carries state both ways: Rewrite fills foundLine and written, the latter being
 * the fingerprint to find the line by next time.
 */
#include "host/panel_files/panel_cfg_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <strings.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#include <unistd.h>
#endif

#include "host/common/text_builder.h"

namespace panel_cfg_writer {

namespace {

using panel_file::GaugeLine;
using panel_file::Span;
using text_builder::TextBuilder;

// The span is not NUL-terminated, so the lengths are compared first; otherwise a name that merely
// begins another ("Alt" and "Altimeter") would match.
bool SameName(const char* line, Span span, const char* name, bool anyCase) {
  size_t n = std::strlen(name);
  if (size_t(span.length) != n) return false;
  const char* at = line + span.begin;
  return anyCase ? strncasecmp(at, name, n) == 0 : std::strncmp(at, name, n) == 0;
}

// Bytes into out at *used; false when they do not fit.
bool Put(char* out, size_t size, size_t* used, const char* bytes, size_t n) {
  // *used stays at or below size, so the subtraction cannot wrap, as a sum of *used and n might.
  if (n > size - *used) return false;
  std::memcpy(out + *used, bytes, n);
  *used += n;
  return true;
}

// The longest text passed through here, ", -2147483648", is 13 characters, so digits holds it with
// its NUL.
bool PutNumber(char* out, size_t size, size_t* used, int value, const char* before) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%s%d", before, value);
  return Put(out, size, used, digits, size_t(n));
}

// A line for people: control characters and bytes past the text as \xNN.
void Shown(const char* line, size_t length, char* out, size_t size) {
  TextBuilder text(out, size);
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) {
      if (!text.Format("\\x%02X", c)) break;
    } else if (!text.Append(char(c))) {
      break;
    }
  }
}

// One line of a text: [begin, end) without its '\r', next past the '\n'.
struct Line {
  size_t begin, end, next;
};

// For "ab\r\n" at 0 this gives begin 0, end 2, next 4: the line ending lies between end and next,
// where Rewrite copies it unchanged. A last line without '\n' has next equal to length, which ends
// the callers' loops.
Line LineAt(const char* text, size_t length, size_t at) {
  const void* newline = std::memchr(text + at, '\n', length - at);
  size_t stop = newline != nullptr ? size_t(static_cast<const char*>(newline) - text) : length;
  Line line = {at, stop, newline != nullptr ? stop + 1 : length};
  if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
  return line;
}

}  // namespace

// Replaces just the digits of the numbers; the spacing, names and trailing text around them are
// copied from the line. On refusal *outLength is 0 and *why says the reason, though out may be
// partly filled.
bool RewriteGaugeLine(const char* line, size_t length, const Change& change, char* out, size_t size,
                      size_t* outLength, const char** why) {
  *outLength = 0;
  GaugeLine fields;
  if (!panel_file::ReadGaugeLine(line, length, &fields, why)) return false;
  bool moduleOnly = change.gauge[0] == '\0';
  if (fields.moduleOnly != moduleOnly || !SameName(line, fields.module, change.module, true) ||
      !SameName(line, fields.gauge, change.gauge, false)) {
    *why = "the line names another gauge now";
    return false;
  }
  const Geometry& to = change.to;
  if (to.height > 0 && to.width <= 0) {
    *why = "a height needs a width";
    return false;
  }
  int numbers[panel_file::kMaxNumbers] = {to.x, to.y, to.width, to.height};
  // The size decides how many numbers the line gets: four with a height, three with a width alone,
  // two with neither. A height without a width was refused above, since the third place would then
  // have nothing to hold.
  int wanted = to.height > 0 ? 4 : to.width > 0 ? 3 : 2;
  int had = fields.numberCount;
  // Numbers are told apart by their place, so dropping one ahead of the parameter would shift what
  // follows it.
  if (fields.hasParameter && wanted < had) {
    *why = "the text after the height needs the width and height before it";
    return false;
  }
  size_t used = 0;
  bool fits = true;
  size_t at = 0;  // the next byte of the line to keep
  int common = wanted < had ? wanted : had;
  // Each round copies the text up to the old number, writes the new one and moves at past the old.
  // With "10,20" and a wanted 5, 6, 300, 200, this loop gives "5,6" and the next one appends ",
  // 300, 200".
  for (int k = 0; k < common && fits; ++k) {
    const Span& n = fields.numbers[k];
    fits = Put(out, size, &used, line + at, size_t(n.begin) - at) && PutNumber(out, size, &used, numbers[k], "");
    at = size_t(n.begin + n.length);
  }
  // Numbers the line lacks go after its last; those no longer wanted go,
  // with what stands between them.
  for (int k = had; k < wanted && fits; ++k) fits = PutNumber(out, size, &used, numbers[k], ", ");
  // Skips to the end of the last old number: "10,20,300,200" with no size wanted becomes "5,6",
  // and whatever followed 200 is kept.
  if (wanted < had) at = size_t(fields.numbers[had - 1].begin + fields.numbers[had - 1].length);
  if (!fits || !Put(out, size, &used, line + at, length - at)) {
    *why = "the line would be too long";
    return false;
  }
  *outLength = used;
  return true;
}

// All changes are made or none: any refusal returns false with *outLength 0. By then out,
// foundLine and written may be partly filled, and onLine may have been called, so they count only
// after true.
bool Rewrite(const char* text, size_t length, uint64_t readFingerprint, Change* changes, int count, char* out,
             size_t size, size_t* outLength, Report* report, LineHook onLine, void* context) {
  *report = {0, 0, nullptr};
  *outLength = 0;
  auto refuse = [&](int line, const char* why) {
    // The callers pass the line number as it was when the file was read, which may differ from its
    // number now; 0 stands for the text as a whole.
    report->faultLine = line;
    report->why = why;
    return false;
  };
  for (int c = 0; c < count; ++c) changes[c].foundLine = 0;
  // While the text is as read, each line is where it was; once it changed,
  // a line is known by its bytes, and only when they are on one line alone.
  bool same = panel_file::Fingerprint(text, length) == readFingerprint;
  int number = 0;
  char section[24] = "";
  for (size_t at = 0; at < length;) {
    Line line = LineAt(text, length, at);
    ++number;
    // Leading blanks are skipped for the section test alone; the fingerprint below covers the line
    // with them.
    size_t first = line.begin;
    while (first < line.end && (text[first] == ' ' || text[first] == '\t')) ++first;
    panel_file::WindowSection(text + first, line.end - first, section, sizeof section);
    uint64_t print = panel_file::Fingerprint(text + line.begin, line.end - line.begin);
    for (int c = 0; c < count; ++c) {
      Change& change = changes[c];
      // In an unchanged text the line number must match too, so identical gauge lines stay
      // distinct. In a changed text the number is ignored: a line moved from 12 to 15 is still
      // found by its bytes, provided it is in the same window's section.
      if (change.fingerprint != print || (same && change.line != number)) continue;
      if (!same && std::strcmp(section, change.window) != 0) continue;
      if (change.foundLine != 0)
        return refuse(change.line, "the gauge's line is in the file more than once now: which one is meant is unknown");
      change.foundLine = number;
    }
    at = line.next;
  }
  for (int c = 0; c < count; ++c)
    if (changes[c].foundLine == 0)
      return refuse(changes[c].line, "the gauge's line is gone or was edited since it was read");
  // Two gauges with identical lines both find the one that is left if the other was deleted. The
  // second pass gives a line to a single change, so the other would be lost without a word.
  for (int c = 0; c < count; ++c)
    for (int d = 0; d < c; ++d)
      if (changes[c].foundLine == changes[d].foundLine)
        return refuse(changes[c].line, "two gauges' lines are one line now");

  size_t used = 0;
  number = 0;
  for (size_t at = 0; at < length;) {
    Line line = LineAt(text, length, at);
    ++number;
    Change* change = nullptr;
    // No two changes share a foundLine after the check above, so at most one matches.
    for (int c = 0; c < count; ++c)
      if (changes[c].foundLine == number) change = &changes[c];
    if (change == nullptr) {
      if (!Put(out, size, &used, text + at, line.next - at)) return refuse(0, "no room for the file");
    } else {
      char rewritten[kLineSize];
      size_t n = 0;
      const char* why = nullptr;
      if (!RewriteGaugeLine(text + line.begin, line.end - line.begin, *change, rewritten, sizeof rewritten, &n, &why))
        return refuse(change->line, why);
      // Set even when the line comes out the same, so that every change has a valid fingerprint
      // for the next rewrite.
      change->written = panel_file::Fingerprint(rewritten, n);
      // A gauge put back where it was yields identical bytes and is neither counted nor reported.
      bool kept = n == line.end - line.begin && std::memcmp(rewritten, text + line.begin, n) == 0;
      if (!kept) {
        report->changed += 1;
        if (onLine != nullptr) {
          // An escape makes four characters of one, so a line full of control characters can
          // outgrow these buffers; Shown then stops early, which shortens the report and not the
          // file.
          char before[2 * kLineSize], after[2 * kLineSize];
          Shown(text + line.begin, line.end - line.begin, before, sizeof before);
          Shown(rewritten, n, after, sizeof after);
          onLine(context, number, before, after);
        }
      }
      // The ending is copied from the old text, so "\r\n", "\n" or none at all stays as it was.
      if (!Put(out, size, &used, rewritten, n) || !Put(out, size, &used, text + line.end, line.next - line.end))
        return refuse(0, "no room for the file");
    }
    at = line.next;
  }
  *outLength = used;
  return true;
}

// --- the file ------------------------------------------------------------------

namespace {

constexpr size_t kMostFileBytes = 1u << 20;

#ifdef _WIN32
// _O_BINARY keeps the bytes as given; in text mode each '\n' would be written as "\r\n", doubling
// the '\r' of a line that has one.
constexpr int kCreateFlags = _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY;
int CreateNew(const char* path, int /*mode*/) { return _open(path, kCreateFlags, _S_IREAD | _S_IWRITE); }
int WriteBytes(int fd, const char* bytes, unsigned n) { return _write(fd, bytes, n); }
int Flush(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
// MoveFileExA reports through GetLastError, so the failure is turned into errno, where WriteFile
// looks on both platforms.
bool ReplaceWith(const char* fresh, const char* path) {
  if (MoveFileExA(fresh, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}
#else
int CreateNew(const char* path, int mode) {
  // O_EXCL: a name that exists, a symbolic link too, is never followed.
  int fd = open(path, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0600);
  // The mode is set by fchmod because the umask would trim one given to open. Until then the file
  // is open to its owner alone.
  if (fd >= 0 && fchmod(fd, mode_t(mode)) != 0) {
    int saved = errno;
    close(fd);
    unlink(path);
    errno = saved;
    return -1;
  }
  return fd;
}
int WriteBytes(int fd, const char* bytes, unsigned n) { return int(write(fd, bytes, n)); }
int Flush(int fd) { return fsync(fd); }
int CloseFile(int fd) { return close(fd); }
bool ReplaceWith(const char* fresh, const char* path) { return rename(fresh, path) == 0; }
#endif

const char* Why(int error) { return error == 0 ? "unknown error" : std::strerror(error); }

// All of bytes into a file made new at path; false with errno, the file gone.
bool WriteNew(const char* path, int mode, const char* bytes, size_t n, bool* exists) {
  *exists = false;
  // Failure here returns before the clean-up below, so a file that already had this name is not
  // removed.
  int fd = CreateNew(path, mode);
  if (fd < 0) {
    *exists = errno == EEXIST;
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < n) {
    // Pieces of at most 1 MB keep the count within the int that WriteBytes returns; a short write
    // just continues from done.
    unsigned piece = unsigned(n - done < (1u << 20) ? n - done : (1u << 20));
    int wrote = WriteBytes(fd, bytes + done, piece);
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the message.
      if (wrote == 0) errno = ENOSPC;
      ok = false;
    } else {
      done += size_t(wrote);
    }
  }
  // Flushed before the caller renames the file in, so that a crash cannot leave the new name on
  // contents that never reached the disk.
  if (ok && Flush(fd) != 0) ok = false;
  // Kept before closing and removing, either of which may overwrite errno.
  int saved = errno;
  if (CloseFile(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    std::remove(path);
    errno = saved;
  }
  return ok;
}

// The file whole into a new buffer; null with errno (EFBIG when too large).
char* ReadWhole(const char* path, size_t* length) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  // One byte above the limit is asked for, to tell a file of exactly 1048576 bytes, which is
  // taken, from a larger one. The caller owns the buffer, which has no terminating NUL.
  char* text = new (std::nothrow) char[kMostFileBytes + 1];
  size_t n = text != nullptr ? std::fread(text, 1, kMostFileBytes + 1, file) : 0;
  bool failed = text == nullptr || std::ferror(file) != 0;
  int saved = text == nullptr ? ENOMEM : errno;
  std::fclose(file);
  if (failed || n > kMostFileBytes) {
    delete[] text;
    errno = failed ? saved : EFBIG;
    return nullptr;
  }
  *length = n;
  return text;
}

// Where the bytes of path are: path itself, or (natively) the file a
// symbolic link names. False with why when it is no plain file to write.
bool Target(const char* path, char* target, size_t size, int* mode, bool* throughLink, const char** why) {
  *throughLink = false;
  TextBuilder(target, size).Append(path);
#ifdef _WIN32
  // The file's own path, through a link: Wine shows a Unix link as a plain
  // file, which a rename in would put a plain file in place of.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    char final[MAX_PATH + 8], full[MAX_PATH + 8];
    DWORD n = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    const char* named = final;
    // Only the drive form "\\?\C:\..." is shortened to "C:\..."; for any other form named stays
    // final and the path is used as given.
    if (n > 0 && n < sizeof final && std::strncmp(final, "\\\\?\\", 4) == 0 && final[5] == ':') named = final + 4;
    DWORD m = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n > 0 && n < sizeof final && m > 0 && m < sizeof full && named != final && strcasecmp(named, full) != 0) {
      if (!TextBuilder(target, size).Append(named)) {
        *why = "the file it links to has too long a path";
        return false;
      }
      *throughLink = true;
    }
  }
#else
  struct stat link;
  // Renaming onto a symbolic link would replace the link itself, so the file it leads to becomes
  // the target, and the backup and new file are made beside that one.
  if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) {
      *why = "it is a link to nothing that can be read";
      return false;
    }
    if (!TextBuilder(target, size).Append(resolved)) {
      *why = "the file it links to has too long a path";
      return false;
    }
    *throughLink = true;
  }
#endif
  struct stat file;
  if (stat(target, &file) != 0) {
    *why = Why(errno);
    return false;
  }
  if (!S_ISREG(file.st_mode)) {
    *why = "it is not a plain file";
    return false;
  }
  // Has to be asked here: a rename needs write permission on the directory, not on the file, and
  // would replace a read-only file.
  if ((file.st_mode & S_IWUSR) == 0) {
    *why = "it is read-only (make it writable to write it back)";
    return false;
  }
  *mode = int(file.st_mode & 07777);
  return true;
}

}  // namespace

// backup is both input and output: empty on the first call, it receives the backup's name, and a
// later call given the same buffer makes no second one. On false, result->message says why.
bool WriteFile(const char* path, uint64_t readFingerprint, Change* changes, int count, char* backup,
               size_t backupSize, WriteResult* result, LineHook onLine, void* context) {
  *result = {};
  TextBuilder message(result->message, sizeof result->message);
  auto refuse = [&](const char* about, const char* why) {
    message.Format("not written: %s: %s", about, why);
    return false;
  };
  char target[600];
  int mode = 0;
  const char* why = nullptr;
  if (!Target(path, target, sizeof target, &mode, &result->throughLink, &why)) return refuse(path, why);
  size_t length = 0;
  char* text = ReadWhole(target, &length);
  if (text == nullptr) return refuse(target, errno == EFBIG ? "larger than 1 MB, too large to write back" : Why(errno));
  // A change adds at most four numbers of 13 characters with their ", ", 52 in all, so 64 for each
  // is enough; the 1 keeps the size above zero for an empty file.
  size_t room = length + size_t(count) * 64 + 1;
  char* out = new (std::nothrow) char[room];
  size_t outLength = 0;
  Report report = {};
  if (out == nullptr) {
    delete[] text;
    return refuse(target, "out of memory");
  }
  // Runs before anything is created, so a refused change leaves no backup or new file behind.
  if (!Rewrite(text, length, readFingerprint, changes, count, out, room, &outLength, &report, onLine, context)) {
    delete[] text;
    delete[] out;
    if (report.faultLine > 0) message.Format("not written: %s:%d: %s", target, report.faultLine, report.why);
    else message.Format("not written: %s: %s", target, report.why);
    return false;
  }
  result->changed = report.changed;
  // The file as it was, once a session, under a name never used before.
  bool ok = true;
  if (backup[0] == '\0') {
    char name[sizeof target + 8];
    bool exists = true;
    int n = 0;
    // With PATH.bak and PATH.bak1 present, the third round makes PATH.bak2. exists ends up false
    // once a file is made, and true with ok still set only when every name was taken.
    for (; n < kMaxBackups && exists; ++n) {
      if (n == 0 ? !TextBuilder(name, sizeof name).Format("%s.bak", target)
                 : !TextBuilder(name, sizeof name).Format("%s.bak%d", target, n)) {
        ok = refuse(target, "the path is too long for its backup's name");
        break;
      }
      // The backup is written from the same buffer Rewrite worked on, so it holds exactly the text
      // that is being replaced.
      if (WriteNew(name, mode, text, length, &exists)) break;
      if (!exists) {
        char about[sizeof name + 32];
        TextBuilder(about, sizeof about).Format("no backup could be made, %s", name);
        ok = refuse(about, Why(errno));
        break;
      }
    }
    if (ok && exists) {
      message.Format("not written: %s: no free backup name: %s.bak to %s.bak%d all exist (move some away)", target,
                     target, target, kMaxBackups - 1);
      ok = false;
    }
    if (ok) {
      // Recorded as soon as the backup exists: if a later step fails, a retry keeps this one.
      TextBuilder(backup, backupSize).Append(name);
      result->backupMade = true;
    }
  }
  delete[] text;
  if (!ok) {
    delete[] out;
    return false;
  }
  // The new text beside the old, then renamed in.
  char fresh[sizeof target + 16];
  bool exists = true;
  bool made = false;
  // A ".new" file left by something else is not overwritten; the next number is tried. Being in
  // the target's own directory, the new file can be renamed in without crossing file systems.
  for (int n = 0; n < kMaxBackups && exists && ok; ++n) {
    if (n == 0 ? !TextBuilder(fresh, sizeof fresh).Format("%s.new", target)
               : !TextBuilder(fresh, sizeof fresh).Format("%s.new%d", target, n)) {
      ok = refuse(target, "the path is too long for the new file's name");
      break;
    }
    made = WriteNew(fresh, mode, out, outLength, &exists);
    if (!made && !exists) {
      char about[sizeof fresh + 32];
      TextBuilder(about, sizeof about).Format("cannot write %s", fresh);
      ok = refuse(about, Why(errno));
    }
  }
  // Lets the caller pass the new text's fingerprint as readFingerprint next time. It is set before
  // the last checks, so it describes the file on disk only when true is returned.
  result->fingerprint = panel_file::Fingerprint(out, outLength);
  delete[] out;
  if (!ok) return false;
  if (!made) return refuse(target, "no free name for the new file beside it (PATH.new to PATH.new99 all exist)");
  if (!ReplaceWith(fresh, target)) {
    // Saved because removing the new file may change errno; the old file is still in place at this
    // point.
    int saved = errno;
    std::remove(fresh);
    char about[sizeof fresh + 64];
    TextBuilder(about, sizeof about).Format("cannot rename %s to %s", fresh, target);
    return refuse(about, Why(saved));
  }
  message.Format("wrote %d changed line%s to %s", report.changed, report.changed == 1 ? "" : "s", target);
  return true;
}

}  // namespace panel_cfg_writer
