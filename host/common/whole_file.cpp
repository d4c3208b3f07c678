/*
 * Reads a file whole, as bytes with a NUL added, and reports why when it cannot. Both entry points
 * end in the same bounded read; ReadNew first measures the file to size its buffer.
 */
#include "host/common/whole_file.h"

#include <cstdio>
#include <new>

namespace whole_file {

namespace {

// One byte past the room tells a file that is too large from one that fits.
Status ReadOpen(FILE* file, char* buffer, size_t size, size_t* length) {
  // Needs size of at least 1, or size - 1 wraps round; both callers see to that.
  size_t n = std::fread(buffer, 1, size - 1, file);
  bool more = n == size - 1 && std::fgetc(file) != EOF;
  bool failed = std::ferror(file) != 0;
  buffer[n] = '\0';
  *length = n;
  if (failed) return Status::CannotRead;
  return more ? Status::TooLarge : Status::Read;
}

}  // namespace

Status ReadInto(const char* path, char* buffer, size_t size, size_t* length) {
  *length = 0;
  if (size == 0) return Status::TooLarge;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return Status::CannotRead;
  Status status = ReadOpen(file, buffer, size, length);
  std::fclose(file);
  return status;
}

char* ReadNew(const char* path, size_t most, size_t* length, Status* status) {
  *length = 0;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    *status = Status::CannotRead;
    return nullptr;
  }
  // A file that cannot be measured gives -1 and counts as unreadable.
  long end = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fseek(file, 0, SEEK_SET);
  char* text = nullptr;
  if (end < 0) *status = Status::CannotRead;
  else if (size_t(end) > most) *status = Status::TooLarge;
  else if ((text = new (std::nothrow) char[size_t(end) + 1]) == nullptr) *status = Status::NoMemory;
  else *status = ReadOpen(file, text, size_t(end) + 1, length);
  std::fclose(file);
  // The read can still fail after the allocation, for instance as TooLarge if the file grew since
  // it was measured, so the buffer is released here.
  if (*status != Status::Read) {
    delete[] text;
    return nullptr;
  }
  return text;
}

}  // namespace whole_file
