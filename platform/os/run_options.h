// Switches of test and replay runs, read from the environment (the README lists them): the per-frame battle
// digest file, a fixed seed in place of the clock's, a clock that runs as fast as the frames do, battles run
// without drawing or without their 60 Hz pace.
#pragma once

#include <cstdint>
#include <string>

namespace plat::os {

// ROBOT_DIGEST: the file the battle appends one state line a frame to; empty when not set.
std::string DigestFilePath();
// ROBOT_SEED: the seed taken in place of the millisecond clock; false when not set or not a number.
bool FixedSeed(uint32_t* seed);
// ROBOT_FAST_CLOCK=1: a virtual millisecond clock that the main thread's sleeps advance at once.
bool FastClockRequested();
// ROBOT_NO_DRAW=1: no frame is drawn or presented; the battle and the menus are computed only.
bool DrawingSkipped();
// ROBOT_UNPACED_BATTLE=1: battle steps run one after another instead of 60 a second (an online battle still waits
// for its players' inputs).
bool BattlePaceSkipped();
// ROBOT_TEST_EXTRA_DRAW: the online battle frame (decimal) from which a test makes this client draw one battle random
// number too many each frame until a repair restarts the battle, so that it falls out of step with the others; false
// when not set or not a number.
bool ExtraDrawFrame(uint32_t* frame);

// Installs the virtual clock when ROBOT_FAST_CLOCK asks for it (call once, on the main thread, before anything
// reads the clock). Sleeps of other threads stay real and do not move the clock.
void InstallFastClockIfRequested();

} // namespace plat::os
