// Feeds arbitrary bytes to the HOD reader, then as motion records to the model it made, and plays the result:
// no read may leave the data, no key index may leave its array, whatever the file and the frames.
#include "client/engine/assets/model.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

float TakeFloat(const uint8_t*& data, size_t& size) {
    float f = 0;
    if (size >= 4) {
        std::memcpy(&f, data, 4);
        data += 4;
        size -= 4;
    }
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 18)
        return 0;
    // Two bytes pick the animation and its key count; four floats drive the clock; the rest is the file.
    const int32_t animation = data[0] % 202 - 1;
    const int32_t keys = data[1] % 6;
    data += 2;
    size -= 2;
    const float frame = TakeFloat(data, size), speed = TakeFloat(data, size), dt = TakeFloat(data, size),
                weight = TakeFloat(data, size);

    HodMemorySource source(data, size);
    Model model;
    if (!model.ReadHod(source, -1, 0, nullptr))
        return 0;
    model.BuildNodeArray();
    model.AllocateAnimation(animation, keys);
    for (int32_t k = 0; k <= keys; ++k)
        model.ReadHodMotion(source, animation, k);

    Model clone;
    model.CloneInto(&clone);
    clone.PlayAnimation(animation, 0, 2, speed, weight, frame, keys & 1);
    clone.PlayAnimation(animation, 1, 0, speed, weight, -frame, 0);
    for (int step = 0; step < 4; ++step) {
        clone.AdvanceAnimation(dt);
        clone.UpdatePose();
    }
    clone.tracks[6] = {keys, animation, weight, speed, frame, 1, 1};
    clone.UpdatePose();
    model.Release();
    clone.Release();
    return 0;
}
