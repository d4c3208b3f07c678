// The folder and the file name of a path, with '\' or '/' between them: the
// one way host code takes a path apart.
#pragma once

#include <cstddef>
#include <cstring>

namespace path_parts {

// The last separator in path, or null.
inline const char* LastSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/') last = p;
  return last;
}

// The separator to join a name to path with: the one path itself uses
// ('/' when it has only those), so that a message shows one kind.
inline char SeparatorOf(const char* path) {
  return std::strchr(path, '/') != nullptr && std::strchr(path, '\\') == nullptr ? '/' : '\\';
}

// What follows the last separator: the whole path when it has none.
inline const char* FileName(const char* path) {
  const char* last = LastSeparator(path);
  return last != nullptr ? last + 1 : path;
}

// Cuts path, in place, to the folder that holds it: "a\b\c" -> "a\b", "Z:\c"
// -> "Z:\" (a drive's root keeps its separator). Separators at the end go
// first. False, and path unchanged, when there is no folder part.
inline bool CutToFolder(char* path) {
  size_t length = std::strlen(path);
  size_t end = length;
  while (end > 1 && (path[end - 1] == '\\' || path[end - 1] == '/')) --end;
  const char* last = nullptr;
  for (size_t i = 0; i < end; ++i)
    if (path[i] == '\\' || path[i] == '/') last = path + i;
  if (last == nullptr) return false;
  size_t cut = size_t(last - path);
  if (cut > 0 && path[cut - 1] == ':') cut += 1;  // "Z:\"
  else if (cut == 0) cut = 1;                      // "\file": the root
  path[cut] = '\0';
  return true;
}

// path as it fits in size bytes (the terminator included): whole, or cut in
// the middle with "..." so that its start (the drive, the first folders)
// and its end (the file name) still show. The one way a message that
// holds a path makes it fit. Returns out.
inline const char* Shortened(const char* path, char* out, size_t size) {
  if (size == 0) return out;
  size_t length = std::strlen(path);
  if (length < size) {
    std::memcpy(out, path, length + 1);
    return out;
  }
  if (size < 8) {  // no room to show both ends
    std::memcpy(out, path + length - (size - 1), size);
    return out;
  }
  size_t room = size - 1 - 3;  // "..."
  size_t head = room / 3, tail = room - head;  // the end names the file: more of it
  std::memcpy(out, path, head);
  std::memcpy(out + head, "...", 3);
  std::memcpy(out + head + 3, path + length - tail, tail + 1);
  return out;
}

}  // namespace path_parts
