/*
 * Holds a show's songs keyed by song number and answers navigation queries in the container's key
 * order. The constructor moves each SongData into its own heap allocation under its number. Next
 * and previous follow that order and give nullopt at either end or for an unknown number.
 * LookupPage maps a score page number to a song and tick.
 */
#include <mivo_core/mivo_midi/ShowData.h>

#include <memory>

namespace mivo_midi {

ShowData::ShowData(ShowInfo info, std::vector<SongData> songs)
    : info_(std::move(info))
{
    for (SongData& song : songs) {
        const std::string number = song.GetSongNumber();
        songs_.insert(number, std::make_unique<SongData>(std::move(song)));
    }
}

std::vector<std::string> ShowData::GetSongNumbers() const
{
    std::vector<std::string> numbers;
    numbers.reserve(songs_.size());
    for (const auto& entry : songs_) {
        numbers.push_back(entry.first);
    }
    return numbers;
}

std::optional<std::string> ShowData::GetNextSongNumber(const std::string& number) const
{
    auto it = songs_.find(number);
    // nullopt both for an unknown number and for the last song.
    if (it == songs_.end() || ++it == songs_.end()) {
        return std::nullopt;
    }
    return it->first;
}

std::optional<std::string> ShowData::GetPreviousSongNumber(const std::string& number) const
{
    auto it = songs_.find(number);
    // nullopt both for an unknown number and for the first song.
    if (it == songs_.end() || it == songs_.begin()) {
        return std::nullopt;
    }
    return (--it)->first;
}

// Finds, across all songs, the score page with the highest number not above page. For example,
// with pages 1, 5 and 9, page 7 returns page 5's song and tick. A tie keeps the first match found.
// If every page is higher, the result is nullopt.
std::optional<std::pair<std::string, std::uint32_t>> ShowData::LookupPage(unsigned int page) const
{
    std::optional<std::pair<std::string, std::uint32_t>> best;
    unsigned int bestPage = 0;
    for (const auto& [number, song] : songs_) {
        for (const ScorePage& p : song->GetScorePages()) {
            if (p.page <= page && (!best || p.page > bestPage)) {
                best = std::make_pair(number, p.tick);
                bestPage = p.page;
            }
        }
    }
    return best;
}

} // namespace mivo_midi
