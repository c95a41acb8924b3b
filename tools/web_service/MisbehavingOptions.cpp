#include "MisbehavingOptions.h"

namespace {

enum Option { kSilent, kTrickle, kStream, kNoLength, kClosePosts };

} // namespace

std::vector<QCommandLineOption> AddMisbehaviourOptions(QCommandLineParser& parser)
{
    std::vector<QCommandLineOption> options {
        QCommandLineOption(QStringLiteral("silent"), QStringLiteral("Misbehave: never answer.")),
        QCommandLineOption(QStringLiteral("trickle-ms"),
            QStringLiteral("Misbehave: write every answer's body a byte at a time, this many ms apart."),
            QStringLiteral("ms")),
        QCommandLineOption(QStringLiteral("stream-bytes"),
            QStringLiteral("Misbehave: answer every file download with this many made-up bytes."),
            QStringLiteral("bytes")),
        QCommandLineOption(
            QStringLiteral("no-length"), QStringLiteral("Misbehave: send file downloads without a length.")),
        QCommandLineOption(QStringLiteral("close-posts"),
            QStringLiteral("Misbehave: close a POST's connection unanswered.")),
    };
    for (const QCommandLineOption& option : options) {
        parser.addOption(option);
    }
    return options;
}

std::optional<MisbehavingService::Modes> MisbehaviourOf(
    const QCommandLineParser& parser, const std::vector<QCommandLineOption>& options)
{
    MisbehavingService::Modes modes;
    bool any = false;
    if (parser.isSet(options[kSilent])) {
        modes.silent = any = true;
    }
    if (parser.isSet(options[kTrickle])) {
        modes.trickleMs = parser.value(options[kTrickle]).toInt();
        any = true;
    }
    if (parser.isSet(options[kStream])) {
        modes.streamBytes = parser.value(options[kStream]).toULongLong();
        any = true;
    }
    if (parser.isSet(options[kNoLength])) {
        modes.noLength = any = true;
    }
    if (parser.isSet(options[kClosePosts])) {
        modes.closePosts = any = true;
    }
    return any ? std::optional(modes) : std::nullopt;
}
