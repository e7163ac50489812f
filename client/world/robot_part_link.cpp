// Reaching a carried part through its robot's id, spawn and node index.
#include "client/world/robot_part_link.h"

#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"

// Turns a node pointer into a robot id, spawn number and node index, and back again on demand.
// Since the pointer is looked up afresh on each use, a holder can keep the link across frames. A
// null or unknown node leaves the index at -1, which the lookup rejects.
RobotPartLink LinkRobotPart(const Robot& robot, const ModelNode* node) {
    RobotPartLink link;
    link.robotId = robot.uniqueId;
    link.spawn = robot.spawnSerial;
    const Model& model = robot.lowerModel;
    for (int32_t i = 0; node && i < model.nodeCount; ++i) {
        if (model.nodeArray[size_t(i)] == node) {
            link.node = i;
            break;
        }
    }
    return link;
}

ModelNode* LinkedRobotPart(const RobotPartLink& link) {
    BattleScene* scene = CurrentBattleScene();
    if (link.node < 0 || !scene)
        return nullptr;
    Combatant* unit = scene->FindCombatant(link.robotId);
    if (!unit || unit->Kind() != kKindRobot)
        return nullptr;
    const Robot* robot = static_cast<const Robot*>(unit);
    // A robot may have the same id but a new spawn, where the old index could name a different
    // part. The upper bound protects the array access.
    if (robot->spawnSerial != link.spawn || link.node >= robot->lowerModel.nodeCount)
        return nullptr;
    return robot->lowerModel.nodeArray[size_t(link.node)];
}

void SetLinkedPartHidden(const RobotPartLink& link, uint8_t hidden) {
    if (ModelNode* part = LinkedRobotPart(link))
        part->SetHidden(hidden);
}
