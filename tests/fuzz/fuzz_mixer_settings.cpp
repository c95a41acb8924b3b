// The mixer settings file ("mixersettings"), read as the mixer reads it: the
// file magic and the song count, then one song section after another. A bad
// file is refused with MixerIoError (or the stream's failure, which the mixer
// turns into one); every section that reads writes and reads back the same.

#include "FuzzSupport.h"

#include <mivo_midi_app_core/MixerIoError.h>
#include <mivo_midi_app_core/SongMixer.h>

#include <ios>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string WrittenOut(SongMixer& mixer)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    mixer.WriteToStream(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(mivo_fuzz::AsText(data, size)), std::ios::in | std::ios::binary);
    try {
        // The header: a short string (length byte, bytes) and a little-endian count.
        const std::string magic = "BellwynMixerSettings";
        std::string head(1 + magic.size() + 2, '\0');
        if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))
            || head.compare(0, 1 + magic.size(), std::string(1, static_cast<char>(magic.size())) + magic)
                != 0) {
            return 0;
        }
        const unsigned count = static_cast<unsigned char>(head[head.size() - 2])
            | (static_cast<unsigned>(static_cast<unsigned char>(head.back())) << 8);
        std::set<std::string> numbers;
        for (unsigned i = 0; i < count; ++i) {
            SongMixer song(in);
            numbers.insert(song.GetSongNumber());
            const std::string written = WrittenOut(song);
            std::istringstream back(written, std::ios::in | std::ios::binary);
            SongMixer again(back);
            if (WrittenOut(again) != written || again.GetSongNumber() != song.GetSongNumber()) {
                mivo_fuzz::Broken("a song section that was read writes and reads back the same");
            }
            song.TestSerialization();
        }
    } catch (const MixerIoError&) {
    } catch (const std::ios_base::failure&) {
    }
    return 0;
}
