/*
 * Adds three options to a Qt command-line parser that make the web service misbehave on purpose,
 * and reads them back as MisbehavingService::Modes. The caller keeps the returned vector and
 * passes it to MisbehaviourOf, which indexes it by position.
 */
#include "MisbehavingOptions.h"

namespace {

// The indices must follow the order of the options in AddMisbehaviourOptions.
enum Option { kTrickle, kStream, kNoLength };

} // namespace

std::vector<QCommandLineOption> AddMisbehaviourOptions(QCommandLineParser& parser)
{
    std::vector<QCommandLineOption> options {
        QCommandLineOption(QStringLiteral("trickle-ms"),
            QStringLiteral("Misbehave: write every answer's body a byte at a time, this many ms apart."),
            QStringLiteral("ms")),
        QCommandLineOption(QStringLiteral("stream-bytes"),
            QStringLiteral("Misbehave: answer every file download with this many made-up bytes."),
            QStringLiteral("bytes")),
        QCommandLineOption(
            QStringLiteral("no-length"), QStringLiteral("Misbehave: send file downloads without a length.")),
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
    if (parser.isSet(options[kTrickle])) {
        // QString::toInt gives 0 for text that is not a number.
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
    // With no misbehaviour option set, nullopt tells the caller to serve normally.
    return any ? std::optional(modes) : std::nullopt;
}
