/*
 * Keeps one process-wide set of default MidiOutputOptions, read and replaced as whole copies under
 * a mutex. Both the options and the mutex are function-local statics, built on first use.
 */
#include <mivo_midi/MidiOutputOptions.h>

#include <mutex>

namespace mivo_midi {
namespace {

std::mutex& DefaultsMutex()
{
    static std::mutex mutex;
    return mutex;
}

MidiOutputOptions& Defaults()
{
    static MidiOutputOptions options;
    return options;
}

} // namespace

MidiOutputOptions MidiOutputOptions::GetDefaults()
{
    std::lock_guard lock(DefaultsMutex());
    return Defaults();
}

void MidiOutputOptions::SetDefaults(const MidiOutputOptions& options)
{
    std::lock_guard lock(DefaultsMutex());
    Defaults() = options;
}

} // namespace mivo_midi
