// The pictures, meshes, sounds and music of the scenes register here instead of with the generator: they
// depend on nothing but themselves, so one generator writer runs them all side by side.
#pragma once

#include "tools/datagen/data_writer.h"

namespace art {

struct ArtPart {
    ArtPart(const char* name, datagen::WriterFn fn);
};

} // namespace art
