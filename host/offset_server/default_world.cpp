/*
 * Runs the embedded seed text through the parser in seed_file and, on failure, turns its line and
 * message into one string for the caller.
 */
#include "host/offset_server/default_world.h"

#include "host/common/text_builder.h"

// default_world.seed, embedded by the build.
extern const unsigned char kDefaultWorldSeed[];
extern const unsigned kDefaultWorldSeedSize;

namespace default_world {

bool Seed(offset_space::OffsetSpace* space, char* message, size_t size) {
  text_lines::ParseError error;
  const char* text = reinterpret_cast<const char*>(kDefaultWorldSeed);
  if (seed_file::SeedFromText(space, text, kDefaultWorldSeedSize, &error)) return true;
  // Reached only on failure: after a true return message is untouched, so callers must not print
  // it then.
  text_builder::TextBuilder(message, size).Format("default_world.seed:%d: %s", error.line, error.message);
  return false;
}

}  // namespace default_world
