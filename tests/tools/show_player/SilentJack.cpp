// A JACK server that never answers, as one stopped with SIGSTOP is to its
// clients. Preloaded into a program, it takes libjack's place for the call that
// opens a client, which then waits for good in a read on a socket, as libjack's
// does; a line on standard error says when a call has begun to wait.
//
// And a machine without an ALSA sequencer, whose ports would be listed before
// JACK's and JACK never asked: alsa-lib's open of it fails as on such a machine.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

extern "C" int snd_seq_open(void**, const char*, int, int)
{
    return -ENOENT;
}

extern "C" void* jack_client_open(const char*, int, int*, ...)
{
    static const char kWaiting[] = "silent JACK server: a client waits for an answer\n";
    [[maybe_unused]] const ssize_t said = write(STDERR_FILENO, kWaiting, sizeof kWaiting - 1);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) {
        char byte = 0;
        // Nobody writes to the other end; a signal handled meanwhile does not end the wait.
        while (true) {
            [[maybe_unused]] const ssize_t got = read(ends[0], &byte, 1);
        }
    }
    return nullptr;
}
