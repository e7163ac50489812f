// Posing the node tree: angles per joint role, local matrices in each node's own axes, grounding of the feet.
#include "tools/datagen/robots/robot_skeleton.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cfloat>

namespace robots {

using namespace plat::math;

// Turns a Pose into node matrices and a rest-pose tree. AnglesFor picks the angles by joint role,
// Aligned adds the rest offset, and those results are chained parent by parent in robot axes; a
// node's own orient enters only at the end. Matrices multiply for row vectors, so the leftmost
// factor applies first. Joints must be added with the root at index 0 and every parent before its
// children, because the loops here rely on index order.
Matrix EulerMatrix(const Vec3& d) {
    return MatrixRotationY(ToRadians(d.y)) * MatrixRotationX(ToRadians(d.x)) * MatrixRotationZ(ToRadians(d.z));
}

int Skeleton::Add(Joint joint) {
    joints_.push_back(std::move(joint));
    return int(joints_.size()) - 1;
}

int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].name == name)
            return int(i);
    }
    return -1;
}

Vec3 Skeleton::AnglesFor(const Joint& j, const Pose& p) const {
    switch (j.role) {
    case Role::kWaist:
        return p.waist;
    case Role::kChest:
        return p.chest;
    case Role::kHead:
        return p.head;
    case Role::kBack:
        return p.back;
    case Role::kShoulderR:
        return p.shoulderR;
    case Role::kElbowR:
        return p.elbowR;
    case Role::kWristR:
        return p.wristR;
    case Role::kShoulderL:
        return p.shoulderL;
    case Role::kElbowL:
        return p.elbowL;
    case Role::kWristL:
        return p.wristL;
    // Shoulder armour follows a part of the arm's swing and lifts when the arm is raised sideways.
    case Role::kPadR:
        // The right arm rises with positive roll: a shoulder at x 40, z 60 gives the pad x 12, z
        // 27, while z -20 gives 0. The left pad mirrors the sign.
        return {p.shoulderR.x * 0.3f, 0, std::max(0.0f, p.shoulderR.z) * 0.45f};
    case Role::kPadL:
        return {p.shoulderL.x * 0.3f, 0, std::min(0.0f, p.shoulderL.z) * 0.45f};
    case Role::kHipR:
        return p.hipR;
    case Role::kKneeR:
        return p.kneeR;
    case Role::kAnkleR:
        return p.ankleR;
    case Role::kHipL:
        return p.hipL;
    case Role::kKneeL:
        return p.kneeL;
    case Role::kAnkleL:
        return p.ankleL;
    case Role::kWingR:
        return {0, p.wings, 0};
    case Role::kWingL:
        return {0, -p.wings, 0};
    case Role::kPod:
        return {-p.pods, 0, 0};
    case Role::kSkirt:
        return {p.skirt, 0, 0};
    default:
        return {};
    }
}

Matrix Skeleton::Aligned(int i, const Pose& pose) const {
    const Joint& j = joints_[size_t(i)];
    Vec3 at = j.offset;
    // The hip offset is added at the waist alone and carries everything attached below it.
    if (j.role == Role::kWaist)
        at += pose.hip;
    return EulerMatrix(AnglesFor(j, pose)) * MatrixTranslation(at.x, at.y, at.z);
}

std::vector<int> Skeleton::TreeOrder() const {
    std::vector<int> order;
    // With 1 and 2 under joint 0 and 3 under 1, the order is 0, 1, 3, 2.
    std::vector<int> stack = {0};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        // Children in insertion order: pushed in reverse so the first comes off first.
        for (int c = int(joints_.size()) - 1; c >= 0; --c) {
            if (joints_[size_t(c)].parent == n)
                stack.push_back(c);
        }
    }
    return order;
}

std::vector<Matrix> Skeleton::LocalMatrices(const Pose& pose) const {
    std::vector<Matrix> out;
    for (int i : TreeOrder()) {
        const Joint& j = joints_[size_t(i)];
        if (j.parent < 0) {
            out.push_back(MatrixIdentity());
            continue;
        }
        // The transpose is the inverse only because orient is a pure rotation. It makes the inner
        // orients cancel when locals are multiplied up the tree. Entry k of the result belongs to
        // joint TreeOrder()[k], not joint k.
        const Matrix parentOrientT = MatrixTranspose(joints_[size_t(j.parent)].orient);
        out.push_back(j.orient * Aligned(i, pose) * parentOrientT);
    }
    return out;
}

std::vector<Matrix> Skeleton::WorldMatrices(const Pose& pose) const {
    std::vector<Matrix> aligned(joints_.size());
    // Parents always come before their children in the joint list.
    for (size_t i = 0; i < joints_.size(); ++i) {
        const Joint& j = joints_[i];
        aligned[i] = j.parent < 0 ? MatrixIdentity() : Aligned(int(i), pose) * aligned[size_t(j.parent)];
    }
    std::vector<Matrix> world(joints_.size());
    for (size_t i = 0; i < joints_.size(); ++i)
        world[i] = joints_[i].orient * aligned[i];
    return world;
}

float Skeleton::LowestSole(const Pose& pose) const {
    std::vector<Matrix> aligned(joints_.size());
    float lowest = FLT_MAX;
    for (size_t i = 0; i < joints_.size(); ++i) {
        const Joint& j = joints_[i];
        aligned[i] = j.parent < 0 ? MatrixIdentity() : Aligned(int(i), pose) * aligned[size_t(j.parent)];
        // Only meshes on the ankle joints count; without any vertices there the result is 0 and
        // Grounded leaves the hip as it is.
        if (j.role != Role::kAnkleR && j.role != Role::kAnkleL)
            continue;
        // The mesh is kept in robot axes around the joint, so the aligned matrix places it.
        for (const PartMesh::Vertex& v : j.mesh.vertices)
            lowest = std::min(lowest, TransformCoord(v.p, aligned[i]).y);
    }
    return lowest == FLT_MAX ? 0 : lowest;
}

Pose Skeleton::Grounded(Pose pose, bool levelFeet) const {
    if (levelFeet) {
        // Pitches add up along waist, hip and knee, so the ankle takes the negated sum: 10, -30
        // and 45 give -25. This overwrites the pose's own ankle pitch and roll; pass levelFeet as
        // false to keep them.
        pose.ankleR.x = -(pose.waist.x + pose.hipR.x + pose.kneeR.x);
        pose.ankleL.x = -(pose.waist.x + pose.hipL.x + pose.kneeL.x);
        pose.ankleR.z = -(pose.waist.z + pose.hipR.z);
        pose.ankleL.z = -(pose.waist.z + pose.hipL.z);
    }
    // Done after the ankles turn, because that moves the soles. A lowest sole at -0.3 raises the
    // hip by 0.3.
    pose.hip.y -= LowestSole(pose);
    return pose;
}

HodNodeDesc Skeleton::Describe(const std::vector<std::string>& leaveOut) const {
    const std::vector<Matrix> locals = LocalMatrices(Pose{});
    const std::vector<int> order = TreeOrder();
    std::vector<Matrix> localOf(joints_.size());
    for (size_t k = 0; k < order.size(); ++k)
        localOf[size_t(order[k])] = locals[k];
    // Built bottom-up: a node's description once all of its children have theirs.
    std::vector<HodNodeDesc> desc(joints_.size());
    for (int i = int(joints_.size()) - 1; i >= 0; --i) {
        const Joint& j = joints_[size_t(i)];
        desc[size_t(i)].partFlag = j.parent < 0 ? 0 : 1;
        desc[size_t(i)].meshName = j.name;
        desc[size_t(i)].local = localOf[size_t(i)];
    }
    // Walking backward, a node has received its children before it is moved into its parent, and
    // inserting at the front restores insertion order. A left-out node takes its whole subtree
    // with it, though TreeOrder and LocalMatrices still count those nodes.
    for (int i = int(joints_.size()) - 1; i >= 1; --i) {
        const Joint& j = joints_[size_t(i)];
        if (std::find(leaveOut.begin(), leaveOut.end(), j.name) != leaveOut.end())
            continue;
        std::vector<HodNodeDesc>& siblings = desc[size_t(j.parent)].children;
        siblings.insert(siblings.begin(), std::move(desc[size_t(i)]));
    }
    // An element of desc is not a local variable, so without the move the whole tree would be
    // copied.
    return std::move(desc[0]);
}

} // namespace robots
