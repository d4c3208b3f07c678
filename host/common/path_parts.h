// The folder and the file name of a path, with '\' or '/' between them: the
// one way host code takes a path apart.
#pragma once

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

}  // namespace path_parts
