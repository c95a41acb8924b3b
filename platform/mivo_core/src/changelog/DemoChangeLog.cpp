#include "mivo_core/CL/DemoChangeLog.h"

#include <stdexcept>

namespace CL {

namespace {

// 2022-10-27 18:00 UTC: a fixed time keeps the generated demo show reproducible.
constexpr std::uint32_t kDemoModificationTime = 1666893600;

} // namespace

ChangeLog MakeDemoChangeLog(const std::string& songNumber, const SongGeometry& song)
{
    const auto& bars = song.barTicks;
    if (bars.size() < 8) {
        throw std::invalid_argument("The demo changelog needs a first song of at least 8 bars.");
    }
    // Bar n (1-based) starts at bars[n - 1]; the regions end where the next bar starts.
    auto bar = [&](std::size_t n) { return bars[n - 1]; };

    ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(1, 0));
    changelog.SetModificationTime(kDemoModificationTime);
    SongLog& log = changelog.GetOrAddSongLog(songNumber);
    log.Add(std::make_unique<Marker>(bar(2), "MARKER2", "Verse"));
    log.Add(std::make_unique<Vamp>(bar(3), bar(4), "VAMP3", 2));
    log.Add(std::make_unique<Repeat>(bar(4), bar(5), "REPEAT4", 2));
    log.Add(std::make_unique<Cut>(bar(5), bar(6), "CUT5", 0));
    log.Add(std::make_unique<TempoScale>(bar(6), bar(8), "TEMPO6", 0.9));
    log.Add(std::make_unique<Caesura>(bar(7), "CAESURA7", 0));
    return changelog;
}

} // namespace CL
