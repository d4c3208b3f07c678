/*
 * Reads a file into the caller's buffer and hands the text to the panel or scenario parser.
 * ReadText does the reading for both and prints its own message on failure, so ReadPanel and
 * ReadScenario just return false then. A parser's error is printed here with its line number.
 */
#include "host/panel_host/input_text.h"

#include <cstdio>
#include <cstring>

#include "host/common/whole_file.h"

namespace panel_host {

namespace {

// Line 0 is a fault of the whole file, not of one of its lines.
void PrintError(const char* path, int line, const char* message) {
  if (line > 0)
    std::fprintf(stderr, "%s:%d: %s\n", path, line, message);
  else
    std::fprintf(stderr, "%s: %s\n", path, message);
}

}  // namespace

char* ReadText(const char* path, char* buffer, size_t size) {
  size_t n = 0;
  whole_file::Status read = whole_file::ReadInto(path, buffer, size, &n);
  if (read == whole_file::Status::TooLarge) {
    // One byte of the buffer is kept for the terminating zero: a buffer of 65536 takes a file of
    // up to 65535 bytes.
    std::fprintf(stderr, "panel_host: %s is too large (more than %u bytes)\n", path, unsigned(size - 1));
    return nullptr;
  }
  if (read != whole_file::Status::Read) {
    std::fprintf(stderr, "panel_host: cannot read %s\n", path);
    return nullptr;
  }
  // The parsers get a pointer without a length, so a zero byte inside the file would end the text
  // early and the rest would be lost unnoticed.
  if (std::memchr(buffer, '\0', n) != nullptr) {
    std::fprintf(stderr, "panel_host: %s is not a text file\n", path);
    return nullptr;
  }
  return buffer;
}

bool ReadPanel(const char* path, char* buffer, size_t size, panel_file::Panel* panel, LoadWarnings* warnings) {
  if (ReadText(path, buffer, size) == nullptr) return false;
  panel_file::Error error;
  if (panel_file::Parse(buffer, panel, &error)) {
    for (int i = 0; i < panel->warningCount; ++i) {
      const panel_file::Warning& w = panel->warnings[i];
      // The message goes in as an argument, not as the format, so a percent sign in it is
      // harmless.
      AddWarning(warnings, path, w.line, w.hidden, nullptr, "%s", w.message);
    }
    if (panel->warningsDropped > 0)
      AddWarning(warnings, path, 0, panel->hiddenDropped > 0, nullptr, "%d more warnings not shown%s",
                 panel->warningsDropped, panel->hiddenDropped > 0 ? ", some of gauge lines not shown" : "");
    return true;
  }
  PrintError(path, error.line, error.message);
  return false;
}

bool ReadScenario(const char* path, char* buffer, size_t size, scenario_file::Scenario* scenario) {
  if (ReadText(path, buffer, size) == nullptr) return false;
  scenario_file::Error error;
  if (scenario_file::Parse(buffer, scenario, &error)) return true;
  PrintError(path, error.line, error.message);
  return false;
}

}  // namespace panel_host
