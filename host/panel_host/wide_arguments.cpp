/*
 * Has the C runtime split the wide command line, converts each argument to the process's code page
 * and puts the result in place of main's argc and argv. The strings and pointers sit in static
 * buffers because the caller uses them after the return; another call overwrites them.
 */
#include "host/panel_host/wide_arguments.h"

#include <windows.h>

#include <cstdio>

// The C runtime's own parse of the wide command line (msvcrt.dll), so that
// quotes and backslashes split as they do for main.
struct WideStartup {
  int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expand, WideStartup* startup);

namespace panel_host {

bool WideArguments(int* argc, char*** argv) {
  constexpr int kMostArguments = 1024;
  static char text[1 << 17];
  static char* pointers[kMostArguments + 1];
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  WideStartup startup = {0};
  if (__wgetmainargs(&count, &wide, &environment, 0, &startup) != 0 || wide == nullptr || count > kMostArguments)
    return true;  // what the runtime gave stands
  UINT page = GetACP();
  size_t used = 0;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    BOOL lost = FALSE;
    int room = int(sizeof text - used);
    // For UTF-8 the API accepts neither the no-best-fit flag nor a pointer for lost. On other
    // pages the flag makes a character that has only a lookalike count as lost instead of being
    // swapped silently.
    int n = page == CP_UTF8 ? WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text + used, room, nullptr, nullptr)
                            : WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide[i], -1, text + used, room,
                                                  nullptr, &lost);
    if (n <= 0) {
      std::fprintf(stderr, "panel_host: the command line is longer than %u bytes\n", unsigned(sizeof text));
      ok = false;
    } else if (lost) {
      std::fprintf(stderr,
                   "panel_host: argument %d holds characters outside the system's code page (%u), which this "
                   "Windows cannot hand the program whole (Windows 10 1903 or later can): %s\n",
                   i, page, text + used);
      ok = false;
    }
    pointers[i] = text + used;
    // n includes the closing zero: after "ab" the next argument starts 3 bytes on.
    used += size_t(n > 0 ? n : 0);
  }
  if (!ok) return false;
  pointers[count] = nullptr;
  *argc = count;
  *argv = pointers;
  return true;
}

}  // namespace panel_host
