// Scheduling hints for the calling thread.
#pragma once

namespace plat::os {

// The calling thread yields to the others (background loaders); a hint that may be refused.
void LowerThreadPriority();

} // namespace plat::os
