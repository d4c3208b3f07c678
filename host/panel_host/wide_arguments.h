// The command line as the user typed it: Windows hands a program's main
// its arguments in the ANSI code page, where a name outside it (Cyrillic,
// CJK on a Western system) arrives as "?". The program runs with the UTF-8
// code page (its manifest), so every file call takes UTF-8; the arguments
// are taken from the wide command line into UTF-8 to match.
#pragma once

namespace panel_host {

// argc and argv from the wide command line. Where the system gives the
// process no UTF-8 code page (Windows before 10 1903), an argument that the
// code page cannot hold is refused with a message: false.
bool WideArguments(int* argc, char*** argv);

}  // namespace panel_host
