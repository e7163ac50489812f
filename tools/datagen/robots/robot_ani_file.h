// The animation file of a robot or battleship folder: tag, text, the HOD model block, then 200 animation blocks,
// each with its keys (a 30-byte header and a HOD motion record) and its timed event texts.
#pragma once

#include "client/engine/assets/model_hod_writer.h"
#include "tools/datagen/robots/robot_motion.h"

#include <cstdint>
#include <vector>

namespace robots {

constexpr int kAnimationSlots = 200;

// clips[a] is animation a (missing or empty ones are written without keys and events).
std::vector<uint8_t> AnimationFileBytes(const Skeleton& skeleton, const HodNodeDesc& model,
                                        const std::vector<Clip>& clips);

} // namespace robots
