/*
 * Builds the demo show in a folder in stages: each planned song is composed, the songs are laid
 * out into score pages rendered as PNG, and the pages are packed and enciphered with a new key.
 * Each song's MIDI file and the album artwork follow, then show.json, and last a changelog made by
 * reading the show back. The order matters: the read-back needs show.json and the MIDI files
 * already on disk. WriteBytes throws kit::IoError when the open, the write or the flush fails.
 */
#include "DemoShowWriter.h"

#include "AlbumArtwork.h"
#include "ScoreArchive.h"
#include "ScoreBook.h"
#include "ScorePageRenderer.h"
#include "SongComposer.h"
#include "SongPlan.h"

#include <mivo_core/CL/ChangeLogFileName.h>
#include <mivo_core/CL/DemoChangeLog.h>
#include <mivo_core/mivo_midi/MidiFileWriter.h>
#include <mivo_core/mivo_midi/ShowDataReader.h>
#include <mivo_core/mivo_midi/ShowJsonWriter.h>
#include <mivo_core/mivo_midi/SongGeometryOf.h>
#include <mivo_security/ScorePackage.h>

#include <kit/Exceptions.h>
#include <kit/Path.h>

#include <QFile>
#include <QString>

#include <filesystem>

namespace mivo::demo {
namespace {

// Truncating replaces any existing file whole; a write shorter than the data counts as failure,
// and the message names the path and Qt's error text.
void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        throw kit::IoError(
            "The file \"" + path + "\" cannot be written: " + file.errorString().toStdString() + ".");
    }
}

} // namespace

void DemoShowWriter::Write(const std::string& folder)
{
    const std::string songsFolder = kit::path::Join(folder, "songs");
    // Creates the folder and its songs folder together; folders that already exist are fine.
    std::filesystem::create_directories(songsFolder);

    // Composed once and used for both the score pages and the MIDI files, so the two show the same
    // music.
    std::vector<ComposedSong> songs;
    for (const SongPlan& plan : DemoSongPlans()) {
        songs.push_back(SongComposer::Compose(plan, kTicksPerQuarter));
    }

    std::vector<std::pair<std::string, std::vector<unsigned char>>> entries;
    // Pages hold kBarsPerPage (4) bars each; page 3, for example, is stored as "pages/page_3.png".
    for (const ScorePage& page : ScoreBook::LayOut(songs, kShowName, kBarsPerPage)) {
        const QByteArray png = ScorePageRenderer::RenderPng(page);
        entries.emplace_back("pages/page_" + std::to_string(page.pageNumber) + ".png",
            std::vector<unsigned char>(png.begin(), png.end()));
    }
    // A new key each run; the key file and the package use the same key, so both are written from
    // it together.
    const std::vector<unsigned char> key = mivo_sec::GenerateKey();
    mivo_sec::WriteKeyFile(kit::path::Join(folder, mivo_sec::kKeyFileName), key);
    mivo_sec::WriteScorePackage(kit::path::Join(folder, kScoreFile), ScoreArchive::Pack(entries), key);

    std::vector<mivo_midi::SongInfo> infos;
    for (const ComposedSong& song : songs) {
        // Each song goes under songs/ with the file name its own info gives, and that same info
        // goes into show.json.
        mivo_midi::MidiFileWriter::WriteFile(song.midi, kit::path::Join(songsFolder, song.info.midiFile));
        infos.push_back(song.info);
    }

    WriteBytes(
        kit::path::Join(folder, "AlbumArtwork.jpg"), AlbumArtwork::RenderJpeg(QString::fromUtf8(kShowName)));

    mivo_midi::ShowInfo show;
    show.showId = "lantern-street-demo";
    show.showName = kShowName;
    show.accountHolder = "Demo";
    show.accountId = "demo";
    show.ticksPerQuarterNote = kTicksPerQuarter;
    show.scoreFile = kScoreFile;
    show.keyFile = mivo_sec::kKeyFileName;
    // Written last: a show.json in the folder means the rest is complete.
    mivo_midi::ShowJsonWriter::WriteFile(show, infos, kit::path::Join(folder, "show.json"));

    // Runs after show.json exists, so the reader sees the complete show.
    WriteStartingChangeLog(folder);
}

void DemoShowWriter::WriteStartingChangeLog(const std::string& folder)
{
    // Read back what was written, so the edits sit on the bars the show really has.
    const mivo_midi::ShowData data = mivo_midi::ShowDataReader::Read(folder);
    const std::vector<std::string> numbers = data.GetSongNumbers();
    // The first song number as the reader lists them; its geometry gives the bars that the edits
    // refer to.
    const mivo_midi::SongData& first = data.GetSong(numbers.front());
    CL::ChangeLog changelog = CL::MakeDemoChangeLog(first.GetSongNumber(), mivo_midi::SongGeometryOf(first));
    // The file name comes from the show name and the changelog's own version.
    changelog.WriteToFile(
        kit::path::Join(folder, CL::MakeChangeLogFileName(kShowName, changelog.GetVersion())));
}

} // namespace mivo::demo
