// The world the bench's offset server starts with when it is given no seed
// file: default_world.seed of this folder, built into the program.
#pragma once

#include <cstddef>

#include "host/offset_server/seed_file.h"

namespace default_world {

// Seeds space with the default world; false and message as SeedFromFile
// gives it if the embedded file is bad.
bool Seed(offset_space::OffsetSpace* space, char* message, size_t size);

}  // namespace default_world
