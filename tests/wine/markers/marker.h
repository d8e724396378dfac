// Marker DLLs for the DLL planting tests: each stands in for a system DLL of
// its name and, when any process loads it, appends the path it was loaded
// from to C:\planted.txt. Its exports are stubs of the functions the
// installer takes from that DLL (stdcall, exported undecorated), so that a
// program importing them starts and the marker shows it was loaded.
#pragma once

#define MARKER_LOG "C:\\planted.txt"

#ifdef __cplusplus
#define MARKER_EXPORT extern "C" __declspec(dllexport)
#else
#define MARKER_EXPORT __declspec(dllexport)
#endif
#define MARKER_STUB(result, name, args) MARKER_EXPORT result __stdcall name args
