// Counts the battle random draws (RandomNext) a piece of code takes: the lockstep needs every rule to take the
// same number in the same order on every client.
#pragma once

#include "client/engine/app/random.h"

#include <cstdint>

namespace testsupport {

class RandomDrawCounter {
public:
    RandomDrawCounter() : start_(RandomNextDraws()) {}
    uint64_t Draws() const { return RandomNextDraws() - start_; }
    void Restart() { start_ = RandomNextDraws(); }

private:
    uint64_t start_;
};

} // namespace testsupport
