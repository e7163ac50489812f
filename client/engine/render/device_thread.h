// Device objects belong to the main thread: loader threads that drop one leave it here for the main thread.
#pragma once

#include <memory>

// Called where device objects are made (always on the main thread); later releases elsewhere are deferred.
void MarkDeviceThread();
bool OnDeviceThread();
void DeferRelease(std::shared_ptr<void> object);
// Main thread: frees what other threads dropped.
void FlushDeferredReleases();

template <typename T> void ReleaseOnDeviceThread(std::unique_ptr<T> object) {
    if (!object || OnDeviceThread())
        return;
    DeferRelease(std::shared_ptr<void>(std::move(object)));
}
