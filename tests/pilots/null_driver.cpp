// The pilot tests play nothing: OpenAL's silent null driver unless the environment picks another.
#include <cstdlib>

namespace {
const bool kNullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;
}
