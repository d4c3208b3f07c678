// A failed LoadLibraryEx of a .gau in words (Windows build): not found; not
// a 32-bit Windows DLL; a DLL it needs is missing, by name (from the file's
// import directory); else the system's message and the error number.
#pragma once

#include <cstddef>

namespace load_error {

// error: GetLastError() right after the failed load. The words go to text
// without the path, e.g. "needs FSSound.dll, which cannot be found".
void DescribeLoadError(const char* path, unsigned long error, char* text, size_t size);

}  // namespace load_error
