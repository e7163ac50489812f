// A robot part that a world object carries away (a remote arm, a thrown part): held as the robot's unique id, the
// spawn it belongs to and the node's index in the robot's model, never as a pointer, so that nothing reads a part of
// a robot that is gone or was made anew.
#pragma once

#include <cstdint>

class ModelNode;
class Robot;

struct RobotPartLink {
    int32_t robotId = 0;
    uint32_t spawn = 0;
    int32_t node = -1; // index into the robot's node array; -1: no part
};

// The link to one of the robot's nodes; node -1 when the node is not in the robot's model.
RobotPartLink LinkRobotPart(const Robot& robot, const ModelNode* node);
// The part while the robot that owns it still exists with the model the link was made from; null otherwise.
ModelNode* LinkedRobotPart(const RobotPartLink& link);
// Shows or hides the linked part; nothing when it cannot be reached.
void SetLinkedPartHidden(const RobotPartLink& link, uint8_t hidden);
