// The per-robot cost of every frame: posing a 30-node model from four blended tracks and updating its world
// matrices.
#include "client/engine/assets/model.h"
#include "platform/math/matrix.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Builds a synthetic animated model once, then times the three calls that carry one frame from
// track times to world matrices. The keys are computed from node, key and track numbers, so no
// asset file is needed. Only the loop over the state is timed; building the model is not.
constexpr int kNodes = 30;
constexpr int kKeys = 40;
constexpr int kTracks = 4;

// A spine of six nodes with four limbs of six hanging from it: 30 nodes, six deep.
void BuildModel(Model* model) {
    ModelNode* spine = model->CreateRootNode();
    for (int i = 1; i < 6; ++i)
        spine = spine->AddChild();
    ModelNode* limbRoot = model->root->children[0];
    for (int limb = 0; limb < 4; ++limb) {
        ModelNode* n = limbRoot;
        for (int i = 0; i < 6; ++i)
            n = n->AddChild();
    }
    // Comes after the last AddChild, because the key loop below walks nodeArray and nodeCount.
    model->BuildNodeArray();
    for (int a = 0; a < kTracks; ++a) {
        model->AllocateAnimation(a, kKeys);
        for (int i = 0; i < model->nodeCount; ++i) {
            ModelKey* keys = model->nodeArray[i]->Keys(a);
            for (int k = 0; k < kKeys; ++k) {
                // Shifts the motion by node and track, so the blended tracks differ: key 3 of node
                // 2 in track 1 gets 0.1 * 6 = 0.6 radians.
                const float angle = 0.1f * float(k + i + a);
                keys[k].matrix = plat::math::MatrixRotationY(angle) * plat::math::MatrixTranslation(0, 0.2f, 0);
                keys[k].rotation = {0, std::sin(angle / 2), 0, std::cos(angle / 2)};
                keys[k].position = {0, 0.2f, 0};
            }
        }
    }
}

void PoseAndWorld(benchmark::State& state) {
    Model model;
    BuildModel(&model);
    // 6 spine nodes plus 4 * 6 limb nodes must give 30, otherwise the figure would describe
    // another workload.
    if (model.nodeCount != kNodes) {
        state.SkipWithError("the model does not have 30 nodes");
        return;
    }
    for (int t = 0; t < kTracks; ++t)
        model.tracks[t] = {kKeys, t, 0.25f, 1.0f, float(t) * 3.5f, 1, 1};
    for (auto _ : state) {
        // Restores equal weights, which add up to 1, so each iteration starts from the same blend
        // whatever the last one left.
        for (int t = 0; t < kTracks; ++t)
            model.tracks[t].weight = 0.25f;
        // The order matters: time moves first, the pose is taken at the new time, and the world
        // matrices are built from that pose.
        model.AdvanceAnimation(1.0f);
        model.UpdatePose();
        model.UpdateWorld();
        benchmark::DoNotOptimize(model.root->children[0]->world);
    }
    model.Release();
}
BENCHMARK(PoseAndWorld);

} // namespace

BENCHMARK_MAIN();
