// The record of the device's thread and the objects waiting to be freed on it.
#include "client/engine/render/device_thread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<std::thread::id> deviceThread{};
std::mutex deferredLock;
std::vector<std::shared_ptr<void>> deferred;

} // namespace

void MarkDeviceThread() {
    deviceThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool OnDeviceThread() {
    const std::thread::id id = deviceThread.load(std::memory_order_relaxed);
    // Before any device object exists there is nothing a release could touch on the device.
    return id == std::thread::id() || id == std::this_thread::get_id();
}

void DeferRelease(std::shared_ptr<void> object) {
    std::lock_guard<std::mutex> hold(deferredLock);
    deferred.push_back(std::move(object));
}

void FlushDeferredReleases() {
    std::vector<std::shared_ptr<void>> dropped;
    {
        std::lock_guard<std::mutex> hold(deferredLock);
        dropped.swap(deferred);
    }
}
