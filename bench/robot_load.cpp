// Loading one robot type (its X meshes, the animation file with the model, the settings script) against
// reading the same files raw. The goal is a load of at most three times the raw read. The folder is a humanoid
// of twenty nodes with a few hundred triangles a part and 200 animation blocks, 25 of them keyed.
#include "client/engine/files/file_buffer.h"
#include "client/robots/robot_type.h"
#include "tests/support/robot_folder.h"
#include "tests/support/test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct Folder {
    testsupport::TempDir dir;
    std::string binary = dir / "binary";
    std::string text = dir / "text";
    bool ok = false;
    Folder() {
        testsupport::RobotFolderOptions options;
        ok = testsupport::WriteRobotFolder(binary, options);
        options.binaryMeshes = false;
        ok = testsupport::WriteRobotFolder(text, options) && ok;
    }
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

size_t ReadRaw(const std::string& folder) {
    size_t bytes = 0;
    for (const std::string& name : testsupport::RobotFolderFiles()) {
        FileBuffer file;
        file.Load(folder + "/" + name);
        bytes += size_t(file.size);
        benchmark::DoNotOptimize(file.data.get());
    }
    return bytes;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ReadFilesRaw(benchmark::State& state) {
    const std::string& folder = state.range(0) ? TheFolder().binary : TheFolder().text;
    size_t bytes = 0;
    for (auto _ : state)
        bytes = ReadRaw(folder);
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.SetLabel(state.range(0) ? "binary meshes" : "text meshes");
}
BENCHMARK(BM_ReadFilesRaw)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_LoadRobotType(benchmark::State& state) {
    if (!TheFolder().ok) {
        state.SkipWithError("the robot folder could not be written");
        return;
    }
    const std::string& folder = state.range(0) ? TheFolder().binary : TheFolder().text;
    RobotType type;
    // Each load is paired with a raw read of the same files just before it, so both see the same machine.
    double loading = 0, reading = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        ReadRaw(folder);
        reading += Seconds(std::chrono::steady_clock::now() - start);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        type.LoadFolder(folder.c_str());
        loading += Seconds(std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        if (type.model.nodeCount != 20)
            state.SkipWithError("the robot type did not load");
        type.Release();
        type.Reset();
        state.ResumeTiming();
    }
    state.counters["x_raw_read"] = reading > 0 ? loading / reading : 0;
    state.SetLabel(state.range(0) ? "binary meshes" : "text meshes");
}
BENCHMARK(BM_LoadRobotType)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
