// Plays notes through the program's JACK MIDI port to an observer client of the
// bench's own on the JACK server that JACK_DEFAULT_SERVER names (start one with
// scripts/jack-midi-bench, which runs this at 16, 64 and 1024 frames), and
// counts where each message went: refused by the port's full ring, left unsent
// at close (both the port's losses, which it says), written to the server by the
// port, received by the observer, received twice. Messages the port wrote but
// the observer never received are the server's: each play prints the xruns the
// server reported meanwhile beside them.
//
// Goal: no loss of the port's while its ring has room (ring full 0, unsent 0),
// and written minus received 0 in every play without a server xrun.
//
// What the losses were on a busy machine (load 27-29 from parallel builds): the
// port wrote every message each time; at 16 frames the observer missed 23-32 of
// 240 notes a play, at 64 frames 4-36 (a few received twice), at 1024 frames 0-9,
// each play with xruns of a client late in its cycle, which JACK 2's default
// (asynchronous) mode answers by losing that cycle's MIDI. A synchronous server
// (-S) lost nothing at any period under the same load.
//
//   bench_jack_midi [plays [notes [gap-ms]]]   (default 5 plays of 240 notes, 10 ms apart)

#include "JackMidiPort.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using mivo_midi::detail::JackMidiPort;

namespace {

constexpr int kMaxNotes = 16000;

// Each note's on and off carry its number: key = n % 128, velocity = 1 + n / 128.
int NoteNumber(std::uint8_t key, std::uint8_t velocity)
{
    return (velocity - 1) * 128 + key;
}

// A JACK client with a MIDI input that counts what it receives, per note.
class Observer {
public:
    bool Open(std::string& whyNot)
    {
        jack_status_t status {};
        client_ = jack_client_open("mivo-bench-observer", JackNoStartServer, &status);
        if (!client_) {
            whyNot = "no JACK server (status " + std::to_string(static_cast<int>(status)) + ")";
            return false;
        }
        input_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!input_ || jack_set_process_callback(client_, &Observer::Process, this) != 0
            || jack_set_xrun_callback(client_, &Observer::OnXrun, this) != 0 || jack_activate(client_) != 0) {
            whyNot = "the observer cannot be started";
            return false;
        }
        return true;
    }

    ~Observer()
    {
        if (client_) {
            jack_client_close(client_);
        }
    }

    std::string PortName() const { return jack_port_name(input_); }
    jack_nframes_t Frames() const { return jack_get_buffer_size(client_); }
    jack_nframes_t Rate() const { return jack_get_sample_rate(client_); }

    void Reset()
    {
        for (int i = 0; i < kMaxNotes; ++i) {
            on_[i].store(0);
            off_[i].store(0);
        }
        others_.store(0);
        xruns_.store(0);
    }

    int On(int note) const { return on_[note].load(); }
    int Off(int note) const { return off_[note].load(); }
    int Xruns() const { return xruns_.load(); }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto& observer = *static_cast<Observer*>(self);
        void* buffer = jack_port_get_buffer(observer.input_, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size != 3) {
                observer.others_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const int note = NoteNumber(event.buffer[1], event.buffer[2]);
            if (note < 0 || note >= kMaxNotes) {
                observer.others_.fetch_add(1, std::memory_order_relaxed);
            } else if ((event.buffer[0] & 0xF0) == 0x90) {
                observer.on_[note].fetch_add(1, std::memory_order_relaxed);
            } else if ((event.buffer[0] & 0xF0) == 0x80) {
                observer.off_[note].fetch_add(1, std::memory_order_relaxed);
            }
        }
        return 0;
    }

    static int OnXrun(void* self)
    {
        static_cast<Observer*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* input_ = nullptr;
    std::array<std::atomic<int>, kMaxNotes> on_ {};
    std::array<std::atomic<int>, kMaxNotes> off_ {};
    std::atomic<int> others_ { 0 };
    std::atomic<int> xruns_ { 0 };
};

struct Play {
    int sent = 0;
    int ringFull = 0;
    std::size_t unsent = 0;
    std::uint64_t written = 0;
    int lostOn = 0;
    int lostOff = 0;
    int twice = 0;
    int xruns = 0;
};

bool PlayOnce(Observer& observer, int notes, std::chrono::milliseconds gap, Play& play, std::string& whyNot)
{
    observer.Reset();
    std::string name;
    bool portMissing = false;
    auto port = JackMidiPort::Open(observer.PortName(), name, portMissing, whyNot);
    if (!port) {
        if (portMissing) {
            whyNot = "the observer's port is not listed";
        }
        return false;
    }
    auto write = [&](std::uint8_t status, int note) {
        const std::uint8_t bytes[3]
            = { status, static_cast<std::uint8_t>(note % 128), static_cast<std::uint8_t>(1 + note / 128) };
        ++play.sent;
        if (port->Write(bytes, 3) == JackMidiPort::WriteResult::RingFull) {
            ++play.ringFull;
        }
    };
    // A note every `gap`, each held for two gaps (as a song's chords overlap).
    auto due = std::chrono::steady_clock::now();
    for (int n = 0; n < notes + 2; ++n) {
        std::this_thread::sleep_until(due);
        if (n >= 2) {
            write(0x80, n - 2);
        }
        if (n < notes) {
            write(0x90, n);
        }
        due += gap;
    }
    const auto closing = port->Close();
    play.unsent = closing.unsent;
    play.written = port->Written();
    // The observer's last cycles.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int n = 0; n < notes; ++n) {
        play.lostOn += observer.On(n) == 0;
        play.lostOff += observer.Off(n) == 0;
        play.twice += (observer.On(n) > 1) + (observer.Off(n) > 1);
    }
    play.xruns = observer.Xruns();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int plays = argc > 1 ? std::atoi(argv[1]) : 5;
    const int notes = argc > 2 ? std::atoi(argv[2]) : 240;
    const int gapMs = argc > 3 ? std::atoi(argv[3]) : 10;
    if (plays < 1 || notes < 1 || notes > kMaxNotes || gapMs < 0) {
        std::fprintf(stderr, "usage: bench_jack_midi [plays [notes (1-%d) [gap-ms]]]\n", kMaxNotes);
        return 2;
    }
    Observer observer;
    std::string whyNot;
    if (!observer.Open(whyNot)) {
        std::fprintf(stderr, "bench_jack_midi: %s\n", whyNot.c_str());
        return 2;
    }
    double load[3] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) {
            load[0] = -1;
        }
        std::fclose(f);
    }
    std::printf(
        "JACK period %u frames at %u Hz (%.2f ms); load %.2f %.2f %.2f; %d plays of %d notes, %d ms apart\n",
        observer.Frames(), observer.Rate(), 1000.0 * observer.Frames() / observer.Rate(), load[0], load[1],
        load[2], plays, notes, gapMs);
    std::printf("%5s %6s %9s %7s %8s %10s %11s %6s %7s %s\n", "play", "sent", "ring-full", "unsent",
        "written", "lost-on", "lost-off", "twice", "xruns", "losses");
    int portLosses = 0;
    int unexplained = 0;
    for (int i = 1; i <= plays; ++i) {
        Play play;
        if (!PlayOnce(observer, notes, std::chrono::milliseconds(gapMs), play, whyNot)) {
            std::printf("%5d the port did not open: %s\n", i, whyNot.c_str());
            continue;
        }
        const long serverLost = static_cast<long>(play.sent - play.ringFull) - static_cast<long>(play.unsent)
            - static_cast<long>(play.written);
        const int lost = play.lostOn + play.lostOff;
        const char* whose = lost + play.twice == 0 ? "none"
            : play.ringFull + play.unsent > 0      ? "port"
            : play.xruns > 0                       ? "server (xruns)"
                                                   : "UNEXPLAINED";
        portLosses += play.ringFull + static_cast<int>(play.unsent) + static_cast<int>(serverLost != 0);
        unexplained += (lost + play.twice > 0 && play.xruns == 0 && play.ringFull + play.unsent == 0);
        std::printf("%5d %6d %9d %7zu %8llu %6d/%-3d %7d/%-3d %6d %7d %s\n", i, play.sent, play.ringFull,
            play.unsent, static_cast<unsigned long long>(play.written), play.lostOn, notes, play.lostOff,
            notes, play.twice, play.xruns, whose);
    }
    std::printf(
        "goal: the port loses nothing while its ring has room (port losses %d: %s); no loss without a "
        "server xrun (plays losing without one %d: %s)\n",
        portLosses, portLosses == 0 ? "met" : "MISSED", unexplained, unexplained == 0 ? "met" : "MISSED");
    return 0;
}
