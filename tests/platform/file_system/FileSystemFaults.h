#pragma once

// The controls of the file system fault library (FileSystemFaults.cpp) in a
// test program run with it in LD_PRELOAD; where it is not loaded (a sanitizer
// build, a run by hand) Loaded() says so and the test is skipped.
#include <dlfcn.h>

namespace fs_faults {

template <typename Function> Function Control(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

inline bool Loaded()
{
    return Control<void (*)(int)>("mivo_fs_faults_fail_flock") != nullptr;
}

// flock answers `error` (ENOLCK, EOPNOTSUPP, ENOSYS; EINTR every other call);
// 0: it works again.
inline void FailFlock(int error)
{
    Control<void (*)(int)>("mivo_fs_faults_fail_flock")(error);
}

// Reads of the file of that name (no folder) fail with EIO past its first
// `readableBytes` (0: every read fails); "": none do.
inline void FailReadsOf(const char* name, long long readableBytes = 64 * 1024)
{
    Control<void (*)(const char*, long long)>("mivo_fs_faults_fail_reads_of")(name, readableBytes);
}

// Writes to files directly in `folder` (a path as the system gives it, no
// trailing slash) fail with ENOSPC, as on a full disk; "": none do.
inline void FailWritesIn(const char* folder)
{
    Control<void (*)(const char*)>("mivo_fs_faults_fail_writes_in")(folder);
}

inline unsigned long FlocksRefused()
{
    return Control<unsigned long (*)()>("mivo_fs_faults_flocks_refused")();
}

// Setting a file's times (futimens) answers `error` (EIO); kHoldTimes: it
// waits, as for a file server that does not answer, until another choice is
// made; 0: it works again.
constexpr int kHoldTimes = -1;
inline void FailTimes(int error)
{
    Control<void (*)(int)>("mivo_fs_faults_fail_times")(error);
}

// How many calls that set a file's times wait now (kHoldTimes).
inline unsigned long TimesHeld()
{
    return Control<unsigned long (*)()>("mivo_fs_faults_times_held")();
}

} // namespace fs_faults
