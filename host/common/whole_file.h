// A file read whole, the one way the bench and the server read one: into a
// buffer of the caller's, or into a new one of the file's size, within a
// bound, so that a file that is too large is told from one that fits.
#pragma once

#include <cstddef>

namespace whole_file {

enum class Status { Read, CannotRead, TooLarge, NoMemory };

// At most size - 1 bytes into buffer, a NUL after them; *length the bytes read.
Status ReadInto(const char* path, char* buffer, size_t size, size_t* length);
// At most most bytes into a new[] buffer of the file's length and a NUL,
// for the caller to delete[]; null with *status when not Read.
char* ReadNew(const char* path, size_t most, size_t* length, Status* status);

}  // namespace whole_file
