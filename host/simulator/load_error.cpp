/*
 * Puts a failed module load into words by looking at the file itself, not just at the error
 * number. DescribeLoadError first rules out a missing path and a folder, then maps the file and
 * reads its PE headers. For a 32-bit image that failed because a module was not found, it walks
 * the import directory, and the imports of those DLLs in turn, until a search fails. Whatever
 * stays unexplained ends in the system's own message. No state is kept between calls, and offsets
 * taken from the file are checked against its size before they are used.
 */
#include "host/simulator/load_error.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "host/common/path_parts.h"

namespace load_error {

namespace {

// The file, mapped for reading; every read below is checked against size.
struct Image {
  const uint8_t* bytes;
  size_t size;
};

// Subtracting after the range test avoids the wrap that at + 4 could have near the top of size_t:
// with size 10, at 6 is read and at 7 refused. On failure value is left alone, so callers preset
// their default.
bool Read32(const Image& image, size_t at, uint32_t* value) {
  if (at > image.size || image.size - at < 4) return false;
  std::memcpy(value, image.bytes + at, 4);
  return true;
}

uint16_t Read16Or0(const Image& image, size_t at) {
  uint16_t value = 0;
  if (at <= image.size && image.size - at >= 2) std::memcpy(&value, image.bytes + at, 2);
  return value;
}

// Other is a PE file for a machine other than i386, or one whose optional header lacks the PE32
// magic 0x10B.
enum class Kind { NotPe, Pe32, Other };

struct Headers {
  Kind kind;
  uint16_t machine;
  size_t sections;      // file offset of the section table
  uint16_t sectionCount;
  uint32_t importRva;   // 0: no import directory
};

Headers ReadHeaders(const Image& image) {
  Headers headers = {Kind::NotPe, 0, 0, 0, 0};
  uint32_t peAt = 0, signature = 0;
  if (Read16Or0(image, 0) != 0x5A4D || !Read32(image, 0x3C, &peAt) || !Read32(image, peAt, &signature) ||
      signature != 0x00004550)
    return headers;
  // Cannot wrap: the signature was read at peAt, so these four bytes lie inside the file.
  size_t file = size_t{peAt} + 4;
  headers.machine = Read16Or0(image, file);
  headers.sectionCount = Read16Or0(image, file + 2);
  uint16_t optionalSize = Read16Or0(image, file + 16);
  size_t optional = file + 20;
  headers.sections = optional + optionalSize;
  if (headers.machine != IMAGE_FILE_MACHINE_I386 || Read16Or0(image, optional) != 0x10B) {
    headers.kind = Kind::Other;
    return headers;
  }
  headers.kind = Kind::Pe32;
  uint32_t directories = 0;
  // The import slot is entry 1, so it exists only when the count is at least 2. Its rva is at
  // optional + 104: 96 bytes of PE32 fields, then one 8-byte entry. Otherwise importRva stays 0.
  if (Read32(image, optional + 92, &directories) && directories > IMAGE_DIRECTORY_ENTRY_IMPORT)
    Read32(image, optional + 96 + 8 * IMAGE_DIRECTORY_ENTRY_IMPORT, &headers.importRva);
  return headers;
}

// The file offset of rva, or 0 when no section holds it.
size_t OffsetOf(const Image& image, const Headers& headers, uint32_t rva) {
  for (uint16_t i = 0; i < headers.sectionCount; ++i) {
    size_t section = headers.sections + size_t{i} * 40;
    uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawAt = 0;
    if (!Read32(image, section + 8, &virtualSize) || !Read32(image, section + 12, &virtualAddress) ||
        !Read32(image, section + 16, &rawSize) || !Read32(image, section + 20, &rawAt))
      return 0;
    // The larger size bounds the section. With virtualAddress 0x1000 and rawAt 0x400, rva 0x1234
    // becomes file offset 0x634.
    uint32_t extent = virtualSize > rawSize ? virtualSize : rawSize;
    if (rva >= virtualAddress && rva - virtualAddress < extent) {
      size_t at = size_t{rawAt} + (rva - virtualAddress);
      // Offset 0 is the DOS header, never a wanted target, so 0 is free to mean not found.
      return at < image.size ? at : 0;
    }
  }
  return 0;
}

// Where Windows would find dll for a module in folder: already loaded
// ("" then), or the file in the module's folder, the current folder, the
// system folders or on PATH. False if nowhere.
bool Find(const char* dll, const char* folder, char* found, size_t size) {
  if (GetModuleHandleA(dll) != nullptr) {
    found[0] = '\0';
    return true;
  }
  char list[4 * MAX_PATH + 4096];
  char system[MAX_PATH] = "", windows[MAX_PATH] = "", path[4096] = "";
  GetSystemDirectoryA(system, sizeof system);
  GetWindowsDirectoryA(windows, sizeof windows);
  GetEnvironmentVariableA("PATH", path, sizeof path);
  std::snprintf(list, sizeof list, "%s;.;%s;%s;%s", folder, system, windows, path);
  DWORD length = SearchPathA(list, dll, nullptr, static_cast<DWORD>(size), found, nullptr);
  // When the buffer is too small, SearchPathA returns the size it needs, so a length of size or
  // more is a failure too.
  return length != 0 && length < size;
}

// A file mapped for reading, closed with the object.
class MappedFile {
 public:
  explicit MappedFile(const char* path) {
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    DWORD high = 0, low = GetFileSize(file_, &high);
    // Files of 4 GB and more are refused. The destructor still closes the handle after an early
    // return.
    if (low == INVALID_FILE_SIZE || high != 0) return;
    // An empty file counts as opened with size 0, which ReadHeaders then reports as NotPe.
    opened_ = true;
    if (low == 0) return;  // an empty file: nothing to map, nothing in it
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_ != nullptr) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    if (view_ != nullptr) image_ = {static_cast<const uint8_t*>(view_), low};
    else opened_ = false;
  }
  ~MappedFile() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool opened() const { return opened_; }
  const Image& image() const { return image_; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
  const void* view_ = nullptr;
  Image image_ = {nullptr, 0};
  bool opened_ = false;
};

// The limit also stops DLLs that import each other. The module is depth 0; DLLs at depths 1 to 3
// are opened, and what depth 3 imports is only searched for.
constexpr int kImportDepth = 4;  // a module, its DLLs, theirs, ...

// The first DLL of image's import directory that cannot be found, as a
// chain from the module ("FSSound.dll" or "A.dll, which needs B.dll").
bool MissingImport(const Image& image, const char* folder, int depth, char* missing, size_t size) {
  Headers headers = ReadHeaders(image);
  if (headers.kind != Kind::Pe32 || headers.importRva == 0) return false;
  size_t descriptor = OffsetOf(image, headers, headers.importRva);
  if (descriptor == 0) return false;
  // The cap ends a table that has no zero entry. Stepping in the loop header lets each continue
  // below move on to the next 20-byte descriptor.
  for (int i = 0; i < 256; ++i, descriptor += 20) {
    uint32_t nameRva = 0;
    if (!Read32(image, descriptor + 12, &nameRva) || nameRva == 0) return false;  // the zero entry ends it
    size_t name = OffsetOf(image, headers, nameRva);
    if (name == 0) continue;
    // Stops at the file's end or at MAX_PATH - 1 characters, leaving room for the terminator even
    // if the name has none.
    size_t length = 0;
    while (name + length < image.size && image.bytes[name + length] != 0 && length < MAX_PATH - 1) ++length;
    char dll[MAX_PATH];
    std::memcpy(dll, image.bytes + name, length);
    dll[length] = '\0';
    if (length == 0) continue;
    char found[MAX_PATH];
    if (!Find(dll, folder, found, sizeof found)) {
      std::snprintf(missing, size, "%s", dll);
      return true;
    }
    // An empty path means the DLL is already loaded, so its own imports need no look.
    if (found[0] == '\0' || depth + 1 >= kImportDepth) continue;
    MappedFile file(found);
    char deeper[512];
    // The first module's folder is passed down unchanged, so deeper DLLs are searched for there
    // and not beside their importer.
    if (file.opened() && MissingImport(file.image(), folder, depth + 1, deeper, sizeof deeper)) {
      std::snprintf(missing, size, "%s, which needs %s", dll, deeper);
      return true;
    }
  }
  return false;
}

void SystemMessage(unsigned long error, char* text, size_t size) {
  char message[512] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                message, sizeof message, nullptr);
  // System messages usually end in a line break, which would split the text before the error
  // number.
  while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r' || message[length - 1] == ' '))
    message[--length] = '\0';
  if (length == 0) std::snprintf(message, sizeof message, "no message for it");
  std::snprintf(text, size, "%s (error %lu)", message, error);
}

}  // namespace

void DescribeLoadError(const char* path, unsigned long error, char* text, size_t size) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    std::snprintf(text, size, "not found");
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    std::snprintf(text, size, "is a folder, not a module");
    return;
  }

  bool described = false;
  {
    // The block unmaps and closes the file before the fallbacks below run.
    MappedFile file(path);
    if (file.opened()) {
      Headers headers = ReadHeaders(file.image());
      char folder[MAX_PATH];
      std::snprintf(folder, sizeof folder, "%s", path);
      if (!path_parts::CutToFolder(folder)) std::snprintf(folder, sizeof folder, ".");
      char missing[512];
      // The two header verdicts hold whatever the error number is; only the import walk depends on
      // it.
      if (headers.kind == Kind::NotPe) {
        std::snprintf(text, size, "not a 32-bit Windows DLL (no Windows program header)");
        described = true;
      } else if (headers.kind == Kind::Other) {
        if (headers.machine == IMAGE_FILE_MACHINE_AMD64)
          std::snprintf(text, size, "not a 32-bit Windows DLL (a 64-bit one)");
        else
          std::snprintf(text, size, "not a 32-bit Windows DLL (made for machine 0x%04X)", headers.machine);
        described = true;
      } else if (error == ERROR_MOD_NOT_FOUND && MissingImport(file.image(), folder, 0, missing, sizeof missing)) {
        std::snprintf(text, size, "needs %s, which cannot be found", missing);
        described = true;
      }
    }
  }
  if (described) return;
  // Reached when the headers looked right or the file could not be opened. The system's text for
  // this error would show a bare %1, since inserts are ignored.
  if (error == ERROR_BAD_EXE_FORMAT) {
    std::snprintf(text, size, "not a 32-bit Windows DLL (error 193)");
    return;
  }
  SystemMessage(error, text, size);
}

}  // namespace load_error
