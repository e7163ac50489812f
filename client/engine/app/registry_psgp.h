// The two Direct3D values the client holds at 1 for its lifetime and gives back at every orderly end.
#pragma once

constexpr const char* kDirect3DKey = "HKEY_LOCAL_MACHINE\\software\\Microsoft\\Direct3D";
constexpr const char* kPsgpValueNames[] = {"DisablePSGP", "DisableD3DXPSGP"};

// Each value that is missing or 0 becomes 1; any other value is left alone.
void RegistryDisablePsgp();
// Each value that reads exactly 1 becomes 0; nothing else is written.
void RegistryRestorePsgp();
