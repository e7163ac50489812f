// A robot's node tree: joints with their rest offsets, orientation and part mesh, posed by joint angles given in
// the robot's own axes (x right, y up, z forward). Turns poses into the HOD local matrices of every node.
#pragma once

#include "client/engine/assets/model_hod_writer.h"
#include "tools/datagen/robots/robot_geometry.h"

#include <string>
#include <vector>

namespace robots {

// What a joint does in a pose; the pose names angles per role.
enum class Role {
    kPalette,
    kFixed,
    kWaist,
    kChest,
    kHead,
    kBack,
    kShoulderR,
    kElbowR,
    kWristR,
    kShoulderL,
    kElbowL,
    kWristL,
    kPadR,
    kPadL,
    kHipR,
    kKneeR,
    kAnkleR,
    kHipL,
    kKneeL,
    kAnkleL,
    kWingR,
    kWingL,
    kPod,
    kSkirt,
};

struct Joint {
    std::string name; // the mesh file name, which is also how the game finds the node
    int parent = -1;
    Vec3 offset;   // rest position in the parent, robot axes
    Matrix orient; // the node's own axes in robot axes (rotation only)
    Role role = Role::kFixed;
    PartMesh mesh; // in robot axes around the joint
};

// Joint angles in degrees: x pitch (positive leans an upright part forward and swings a hanging limb back),
// y yaw (positive turns toward +x), z roll (positive raises a hanging limb toward +x). Applied twist (y) first,
// then pitch, then roll, each about the parent's axes at the joint.
struct Pose {
    Vec3 hip; // waist position offset
    Vec3 waist, chest, head, back;
    Vec3 shoulderR, elbowR, wristR;
    Vec3 shoulderL, elbowL, wristL;
    Vec3 hipR, kneeR, ankleR;
    Vec3 hipL, kneeL, ankleL;
    float wings = 0; // wing and fin spread, degrees
    float pods = 0;  // pod and hatch opening, degrees
    float skirt = 0; // skirt armour swing follows the legs
};

class Skeleton {
public:
    int Add(Joint joint);
    int Find(const std::string& name) const;
    const std::vector<Joint>& Joints() const { return joints_; }
    Joint& At(int i) { return joints_[size_t(i)]; }

    // Every node's local matrix (its HOD pose) for a pose, in tree order.
    std::vector<Matrix> LocalMatrices(const Pose& pose) const;
    // World matrices of every node with the robot at the origin (pose in node axes).
    std::vector<Matrix> WorldMatrices(const Pose& pose) const;
    // Raises or lowers the hip so the lower sole touches the ground, and levels the feet when asked.
    Pose Grounded(Pose pose, bool levelFeet = true) const;
    // Height of the lowest foot sole for the pose.
    float LowestSole(const Pose& pose) const;

    // The HOD tree in depth-first order with the rest pose; names of hidden-at-rest nodes may be left out.
    HodNodeDesc Describe(const std::vector<std::string>& leaveOut) const;
    // The node order the HOD tree is written in (depth first, children in insertion order).
    std::vector<int> TreeOrder() const;

private:
    Vec3 AnglesFor(const Joint& joint, const Pose& pose) const;
    Matrix Aligned(int i, const Pose& pose) const; // rotation and offset in robot axes
    std::vector<Joint> joints_;
};

Matrix EulerMatrix(const Vec3& degrees);

} // namespace robots
