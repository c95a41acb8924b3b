/*
 * Steps from a given song through the show's song order to the next or previous song whose attacca
 * value is not kSkipped. Both searches bisect GetSongOrder with NumericStringCompare, so the order
 * must be sorted by that comparator. The given song need not appear in it.
 */
#include "mivo_core/mivo_ext/SongOrder.h"

#include <kit/NumericStringCompare.h>

#include <algorithm>

namespace mivo_ext {

namespace {

// Attacca value that makes a song be passed over when stepping.
constexpr UInt8 kSkipped = 2;

} // namespace

std::optional<std::string> find_song_after(const CL::ChangeLog& changelog, const std::string& songNumber)
{
    auto order = changelog.GetSongOrder();
    // upper_bound starts just past the given song, so the song itself is never returned.
    auto it = std::upper_bound(order.begin(), order.end(), songNumber, kit::NumericStringCompare());
    for (; it != order.end(); ++it) {
        if (changelog.GetAttacca(*it) != kSkipped) {
            return *it;
        }
    }
    return std::nullopt;
}

std::string get_song_after(const CL::ChangeLog& changelog, const std::string& songNumber)
{
    if (auto next = find_song_after(changelog, songNumber)) {
        return *next;
    }
    // Raised when no later song is left that is not skipped.
    throw EndOfShow("Song " + songNumber + " is the last song of the show.");
}

std::string get_song_before(const CL::ChangeLog& changelog, const std::string& songNumber)
{
    auto order = changelog.GetSongOrder();
    // lower_bound stops at the given song itself, so stepping back first looks at the song before
    // it.
    auto it = std::lower_bound(order.begin(), order.end(), songNumber, kit::NumericStringCompare());
    while (it != order.begin()) {
        --it;
        if (changelog.GetAttacca(*it) != kSkipped) {
            return *it;
        }
    }
    throw StartOfShow("Song " + songNumber + " is the first song of the show.");
}

} // namespace mivo_ext
