/*
 * Gives the settings-file tests what they share. MakeShow turns song and track specs into a show.
 * Bytes writes the expected file layout by hand. ShowFolderTest makes a fresh temporary folder per
 * test and sets it as the show folder. A test builds a show, lets a mixer read or write
 * "mixersettings" there, and compares the file with a Bytes encoding. Player() builds the idle
 * player the mixer sends to only on first use.
 */
#pragma once

#include "MixerPlayerRig.h"

#include <mivo_core/Directories.h>
#include <mivo_core/mivo_midi/ShowData.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace mixer_test {

struct TrackSpec {
    unsigned short id;
    std::string name;
    int program; // first program change; -1 for none
};

struct SongSpec {
    std::string number;
    std::vector<TrackSpec> tracks;
};

inline mivo_midi::ShowData MakeShow(const std::vector<SongSpec>& songs)
{
    using mivo_midi::MidiEvent;
    std::vector<mivo_midi::SongData> songData;
    for (const SongSpec& song : songs) {
        std::vector<mivo_midi::VoiceTrack> tracks;
        for (const TrackSpec& track : song.tracks) {
            std::vector<MidiEvent> events;
            // Channels come from id % 9: ids 0 to 8 keep their value and id 9 wraps to 0.
            const int channel = track.id % 9;
            if (track.program >= 0) {
                events.push_back(MidiEvent::ProgramChange(0, channel, track.program));
            }
            // Every track holds one note 60, from tick 0 to tick 480, whether or not it has a
            // program.
            events.push_back(MidiEvent::NoteOn(0, channel, 60, 80));
            events.push_back(MidiEvent::NoteOff(480, channel, 60));
            tracks.emplace_back(track.id, track.name, std::move(events));
        }
        mivo_midi::SongInfo info;
        info.number = song.number;
        info.title = "Song " + song.number;
        songData.emplace_back(std::move(info), 480, std::move(tracks), TL::Timeline(), 1920);
    }
    return mivo_midi::ShowData(mivo_midi::ShowInfo(), std::move(songData));
}

// Little-endian and short-string encoder, the test's own statement of the layout.
class Bytes {
public:
    Bytes& U8(int value)
    {
        // Only the low byte is kept, so U8(256) writes 0.
        data_.push_back(static_cast<char>(value));
        return *this;
    }
    // Low byte first: U16(1) writes 01 00, and U16(0x0102) writes 02 01.
    Bytes& U16(int value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
    Bytes& Str(const std::string& text)
    {
        // The length takes one byte, so a 256-byte string would record a length of 0 here.
        U8(static_cast<int>(text.size()));
        data_ += text;
        return *this;
    }
    Bytes& Raw(const std::string& raw)
    {
        data_ += raw;
        return *this;
    }
    // 1 length byte, 20 magic bytes and 2 count bytes make 23 bytes, the whole file of a mixer
    // with no songs.
    Bytes& FileHeader(int songCount) { return Str("BellwynMixerSettings").U16(songCount); }
    Bytes& Section(const std::string& number, int vocalFlag, int trackCount)
    {
        return Str("BellwynSongMixer").Str(number).U8(vocalFlag).U16(trackCount);
    }
    Bytes& Track(int id, const std::string& name, int volume, int pan, int program, int defaultProgram,
        int muted, int soloed, int mutedByOtherSolo)
    {
        // `program & 0xFFFF` writes −1 as FF FF, the record of "no program".
        return U16(id)
            .Str(name)
            .U8(volume)
            .U8(pan)
            .U16(program & 0xFFFF)
            .U8(defaultProgram)
            .U8(muted)
            .U8(soloed)
            .U8(mutedByOtherSolo);
    }
    // A track record with the defaults of a show-built record.
    Bytes& DefaultTrack(int id, const std::string& name, int defaultProgram, bool vocal)
    {
        // Volume 90, pan 64, no program, no solo. Only vocal tracks start muted.
        return Track(id, name, 90, 64, -1, defaultProgram, vocal ? 1 : 0, 0, 0);
    }
    const std::string& str() const { return data_; }
    // The conversion lets a Bytes be passed straight to WriteFile or Raw.
    operator std::string() const { return data_; }

private:
    std::string data_;
};

// A fresh show folder per test, made the current show folder.
class ShowFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep folders apart between tests and between test processes
        // running at the same time.
        folder_ = std::filesystem::temp_directory_path()
            / ("mivo_mixer_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run that was killed and used the same name.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        directories.SetShowDirectory(folder_.string());
    }
    void TearDown() override
    {
        // The show folder is unset before the folder is deleted, so nothing later writes into a
        // removed path.
        directories.SetShowDirectory("");
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path FilePath(const std::string& name = "mixersettings") const { return folder_ / name; }

    void WriteFile(const std::string& bytes, const std::string& name = "mixersettings") const
    {
        // Binary mode with truncation, so the file holds exactly `bytes` and no end-of-line
        // translation happens.
        std::ofstream out(FilePath(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string ReadFile(const std::string& name = "mixersettings") const
    {
        std::ifstream in(FilePath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(FilePath(name)); }

    // Something for the mixer to send to; made on first use.
    MidiPlayer& Player()
    {
        // Built lazily, so tests that never need a player don't pay for one.
        if (!player_) {
            player_ = IdlePlayer();
        }
        return player_->Player();
    }

    std::filesystem::path folder_;
    std::unique_ptr<PlayerForShow> player_;
};

} // namespace mixer_test
