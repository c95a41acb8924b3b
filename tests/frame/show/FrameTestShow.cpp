/*
 * Builds test fixtures on disk for the frame tests: a show folder of generated MIDI songs with its
 * show.json, a changelog file, an encrypted score package and PNG page images. WriteShow creates
 * the songs folder and one MIDI file per song number before writing show.json. WriteScorePackage
 * builds a ustar archive in memory through libarchive's write callback. It then encrypts that
 * archive with a key file kept next to the package. Check turns any libarchive result other than
 * ARCHIVE_OK into an exception.
 */
#include "FrameTestShow.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <kit/Path.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/Click.h>
#include <mivo_core/CL/TempoScale.h>
#include <mivo_core/CL/Vamp.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/StandardMidiFile.h>
#include <mivo_security/ScorePackage.h>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace frame_test {

namespace {

constexpr std::uint16_t kTicksPerQuarter = 480;
// 8 × 4 × 480 = 15360 ticks, that is 32 quarter notes at 480 ticks each.
constexpr unsigned int kSongEnd = 8 * 4 * kTicksPerQuarter;

// libarchive's write callback: appends each block to the byte vector passed as client data.
// Returning the full length reports that every byte was taken.
la_ssize_t Append(struct archive*, void* target, const void* data, size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(target);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return static_cast<la_ssize_t>(length);
}

void Check(int result)
{
    // Warnings count as failures too, since only ARCHIVE_OK passes.
    if (result != ARCHIVE_OK) {
        throw std::runtime_error("the test package could not be written");
    }
}

} // namespace

void WriteShow(
    const std::string& folder, const std::vector<std::string>& songNumbers, const std::string& showName)
{
    // Creates the show folder and its songs folder, with any missing parents.
    std::filesystem::create_directories(kit::path::Join(folder, "songs"));
    mivo_midi::ShowInfo show;
    show.showName = showName;
    show.ticksPerQuarterNote = kTicksPerQuarter;
    std::vector<mivo_midi::SongInfo> songs;
    for (const std::string& number : songNumbers) {
        mivo_midi::StandardMidiFile file;
        file.ticksPerQuarter = kTicksPerQuarter;
        file.tempos.push_back(TL::Tempo {});
        file.meters.push_back(TL::Meter {});
        mivo_midi::StandardMidiFile::Track conductor;
        // The conductor track has no events, only its end tick, so both tracks end at the same
        // point.
        conductor.endTick = kSongEnd;
        mivo_midi::StandardMidiFile::Track piano;
        piano.name = "Piano";
        piano.events.push_back(mivo_midi::MidiEvent::ProgramChange(0, 0, 0));
        // One middle-C note per quarter, each lasting half a quarter: 32 notes, the last starting
        // at tick 14880 and ending at 15120.
        for (unsigned int tick = 0; tick < kSongEnd; tick += kTicksPerQuarter) {
            piano.events.push_back(mivo_midi::MidiEvent::NoteOn(tick, 0, 60, 100));
            piano.events.push_back(mivo_midi::MidiEvent::NoteOff(tick + kTicksPerQuarter / 2, 0, 60));
        }
        piano.endTick = kSongEnd;
        file.tracks = { conductor, piano };
        // Each song number gives songs/<number>.mid. A repeated number rewrites the same file and
        // is listed twice in show.json.
        mivo_midi::MidiFileWriter::WriteFile(file, kit::path::Join(folder, "songs", number + ".mid"));
        mivo_midi::SongInfo info;
        info.number = number;
        info.title = "Song " + number;
        info.midiFile = number + ".mid";
        songs.push_back(info);
    }
    mivo_midi::ShowJsonWriter::WriteFile(show, songs, kit::path::Join(folder, "show.json"));
}

void WriteRepairingChangelog(const std::string& path)
{
    CL::ChangeLog changelog;
    changelog.SetVersion(cmn::MIVOVersion(1, 0));
    CL::SongLog& song = changelog.GetOrAddSongLog("1");
    // Every entry goes into the log of song "1". The tempo scale's ticks, 16000 and 17920, lie
    // beyond the 15360 ticks WriteShow gives each song.
    song.Add(std::make_unique<CL::Vamp>(5760, 3840, "VAMP4", 0));
    song.Add(std::make_unique<CL::Click>(1920, 3840, "CLICK2", 6));
    song.Add(std::make_unique<CL::TempoScale>(16000, 17920, "TEMPO9", 1.5));
    changelog.WriteToFile(path);
}

void WriteScorePackage(const std::string& folder, const std::string& name,
    const std::vector<std::pair<std::string, QByteArray>>& entries)
{
    const std::string keyPath = kit::path::Join(folder, mivo_sec::kKeyFileName);
    // The key is made only once per folder. Later packages in the same folder reuse it.
    if (!std::filesystem::exists(keyPath)) {
        mivo_sec::WriteKeyFile(keyPath, mivo_sec::GenerateKey());
    }
    // The archive bytes are appended after the 16 zero bytes this vector starts with, and all of
    // it is what gets encrypted.
    std::vector<unsigned char> plain(16, 0);
    std::unique_ptr<struct archive, decltype(&archive_write_free)> a(
        archive_write_new(), &archive_write_free);
    Check(archive_write_set_format_ustar(a.get()));
    Check(archive_write_add_filter_none(a.get()));
    // Writes straight into plain through Append, with no open or close callbacks.
    Check(archive_write_open(a.get(), &plain, nullptr, &Append, nullptr));
    for (const auto& [path, bytes] : entries) {
        std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(
            archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), path.c_str());
        archive_entry_set_size(entry.get(), bytes.size());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        Check(archive_write_header(a.get(), entry.get()));
        // An empty entry gets only its header. A short write is reported through Check as a
        // failure.
        if (!bytes.isEmpty()
            && archive_write_data(a.get(), bytes.constData(), bytes.size()) != bytes.size()) {
            Check(ARCHIVE_FATAL);
        }
    }
    // Closing flushes the archive's final blocks into plain before it is encrypted.
    Check(archive_write_close(a.get()));
    mivo_sec::WriteScorePackage(kit::path::Join(folder, name), plain, mivo_sec::ReadKeyFile(keyPath));
}

QByteArray PagePng(int page)
{
    QImage image(60, 80, QImage::Format_RGB32);
    // The hue steps by 37 degrees per page, so page 1 gets 37 and page 10 gets 370 % 360 = 10.
    // Because 37 and 360 share no factor, 360 consecutive pages all get different colours.
    image.fill(QColor::fromHsv((page * 37) % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image as PNG into the byte array held by the buffer.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace frame_test
