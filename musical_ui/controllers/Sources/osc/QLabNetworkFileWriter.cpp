/*
 * Builds a JSON network patch definition that describes the OSC commands this program accepts, as
 * menus and fields another cue program can fill in. Parameter and Condition are small builders: a
 * condition pairs a predicate with a message template made of {placeholders}, its parameters and
 * any nested conditions. Write needs a player, reads its songs only to preset a song number,
 * assembles the document and writes it to the stream as indented JSON.
 */
#include "QLabNetworkFileWriter.h"

#include <mivo_player_core/Interface.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Written as the network entry's defaultPort, which the same entry marks as editable.
constexpr int kQLabDefaultPort = 55036;
// Added as the width of every parameter whose type is string.
constexpr int kStringWidth = 125;

using Choice = std::pair<const char*, const char*>;

struct Parameter {
    const char* key;
    const char* type;
    QString displayName;
    QString defaultValue;
    // Each Choice pairs the label shown in the menu with the value put into the template.
    std::vector<Choice> values = {};
    bool hidden = false;
    bool fadeable = false;
};

// Optional keys are left out rather than written empty: displayName when it is empty and values
// when there are none; width goes only on string parameters.
QJsonObject ParameterObject(const Parameter& p)
{
    QJsonObject object;
    object.insert(QStringLiteral("key"), QString::fromLatin1(p.key));
    object.insert(QStringLiteral("type"), QString::fromLatin1(p.type));
    if (!p.displayName.isEmpty()) {
        object.insert(QStringLiteral("displayName"), p.displayName);
    }
    object.insert(QStringLiteral("hidden"), p.hidden);
    object.insert(QStringLiteral("defaultValue"), p.defaultValue);
    if (QString::fromLatin1(p.type) == QStringLiteral("string")) {
        object.insert(QStringLiteral("width"), kStringWidth);
    }
    if (!p.values.empty()) {
        QJsonArray values;
        for (const auto& [label, value] : p.values) {
            // Each choice becomes its own one-key object, e.g. {"Song": "song"}.
            values.append(QJsonObject { { QString::fromLatin1(label), QString::fromLatin1(value) } });
        }
        object.insert(QStringLiteral("values"), values);
    }
    object.insert(QStringLiteral("fadeable"), p.fadeable);
    return object;
}

// Nested conditions arrive as already-built objects, so a sub-condition is built first and passed
// in; an empty list leaves its key out.
QJsonObject Condition(const char* predicate, const char* templ, std::vector<Parameter> parameters = {},
    std::vector<QJsonObject> conditions = {})
{
    QJsonObject object;
    object.insert(QStringLiteral("predicate"), QString::fromLatin1(predicate));
    object.insert(QStringLiteral("template"), QString::fromLatin1(templ));
    if (!parameters.empty()) {
        QJsonArray array;
        for (const Parameter& p : parameters) {
            array.append(ParameterObject(p));
        }
        object.insert(QStringLiteral("parameters"), array);
    }
    if (!conditions.empty()) {
        QJsonArray array;
        for (const QJsonObject& c : conditions) {
            array.append(c);
        }
        object.insert(QStringLiteral("conditions"), array);
    }
    return object;
}

const QString kVolumeDb = QStringLiteral("Target Volume (dB)");
const QString kFadeTime = QStringLiteral("Fade Time (sec)");

} // namespace

QLabNetworkFileWriter::QLabNetworkFileWriter(std::shared_ptr<Interface> player_)
    : player(std::move(player_))
{
}

std::string QLabNetworkFileWriter::FileName()
{
    // The same name serves as the exported file's name and, with a prefix in front, as the
    // document's identifier.
    return std::string("qlab_network_patch_definition") + ".qlabnetwork";
}

void QLabNetworkFileWriter::Write(std::ostream& out) const
{
    // Without a player there are no songs to read, so Write throws before it builds or writes
    // anything.
    if (!player) {
        throw std::runtime_error("QLab File Writer has no data to write.");
    }
    // The song number defaults to the key of the first entry; with no songs that default stays
    // empty.
    const auto songs = player->GetSongNamesBySongNumber();
    const QString firstSong = songs.empty() ? QString() : QString::fromStdString(songs.begin()->first);

    QJsonObject root;
    root.insert(QStringLiteral("identifier"), QString::fromStdString("com.quillmere." + FileName()));
    root.insert(QStringLiteral("displayName"), QStringLiteral("MIVO Software"));
    root.insert(QStringLiteral("api"), 1);
    root.insert(QStringLiteral("messageType"), QStringLiteral("OSC"));
    root.insert(QStringLiteral("network"),
        QJsonArray { QJsonObject { { QStringLiteral("transport"), QStringLiteral("UDP") },
            { QStringLiteral("defaultPort"), kQLabDefaultPort }, { QStringLiteral("canEditPort"), true } } });

    // The hidden prefix parameter defaults to /mivo, and every template begins with {prefix}, so
    // all messages share that address root.
    root.insert(QStringLiteral("parameters"),
        QJsonArray { ParameterObject({ "prefix", "string", QString(), QStringLiteral("/mivo"), {}, true }),
            ParameterObject({ "message", "menu", QStringLiteral("Message"), QStringLiteral("song"),
                { { "Song", "song" }, { "Event", "event" }, { "SFX", "sfx" },
                    { "General", "general" } } }) });

    // The chosen action picks a nested template: play with song number 3 gives /mivo/song/3/play,
    // and fadeout with 3.0 gives /mivo/fadeout 3.0. Only the volume level is marked fadeable.
    const QJsonObject song = Condition("message == 'song'", "{prefix}/{action}",
        { { "action", "menu", QStringLiteral("Action"), QStringLiteral("play"),
            { { "Play", "play" }, { "Fade Out", "fadeout" }, { "Fade To", "fadeto" },
                { "Volume", "volume" } } } },
        { Condition("action == 'play'", "{prefix}/song/{songnumber}/{action}",
              { { "songnumber", "string", QStringLiteral("Song Number"), firstSong } }),
            Condition("action == 'fadeout'", "{prefix}/{action} {timevalue}",
                { { "timevalue", "string", kFadeTime, QStringLiteral("3.0") } }),
            Condition("action == 'fadeto'", "{prefix}/{action} {dbvalue} {timevalue}",
                { { "dbvalue", "scalar", kVolumeDb, QStringLiteral("-6.0") },
                    { "timevalue", "scalar", kFadeTime, QStringLiteral("1.0") } }),
            Condition("action == 'volume'", "{prefix}/volume {dbvalue}",
                { { "dbvalue", "scalar", kVolumeDb, QStringLiteral("-6.0"), {}, false, true } }) });

    // eventaction offers only Go and is hidden, so event id A12 gives /mivo/event/A12/go.
    const QJsonObject event = Condition("message == 'event'", "{prefix}/{message}/{eventid}/{eventaction}",
        { { "eventid", "string", QStringLiteral("Target Event ID"), QString() },
            { "eventaction", "menu", QStringLiteral("Action"), QStringLiteral("go"), { { "Go", "go" } },
                true } });

    // Only fadeto adds level and time arguments; play and stop use the bare template, e.g.
    // /mivo/sfx/<id>/stop.
    const QJsonObject sfx = Condition("message == 'sfx'", "{prefix}/{message}/{sfxid}/{sfxaction}",
        { { "sfxid", "string", QStringLiteral("Target Sfx ID"), QString() },
            { "sfxaction", "menu", QStringLiteral("Action"), QStringLiteral("play"),
                { { "Play/Fade In", "play" }, { "Stop/Fade Out", "stop" }, { "Fade To", "fadeto" } } } },
        { Condition("sfxaction == 'fadeto'", "{prefix}/{message}/{sfxid}/fadeto {dbvalue} {timevalue}",
            { { "dbvalue", "scalar", kVolumeDb, QStringLiteral("-6.0") },
                { "timevalue", "scalar", kFadeTime, QStringLiteral("1.0") } }) });

    // customcmd replaces the action with free text, so a custom command foo/bar gives
    // /mivo/foo/bar; the pause template is the same as its parent's.
    const QJsonObject general = Condition("message == 'general'", "{prefix}/{action}",
        { { "action", "menu", QStringLiteral("Action"), QStringLiteral("advance"),
            { { "Advance", "advance" }, { "Pause", "pause" }, { "Stop", "stop" },
                { "Custom", "customcmd" } } } },
        { Condition("action == 'pause'", "{prefix}/{action}"),
            Condition("action == 'customcmd'", "{prefix}/{custommsg}",
                { { "custommsg", "string", QStringLiteral("Custom Command"), QString() } }) });

    // Each top-level condition matches one value of the message menu.
    root.insert(QStringLiteral("conditions"), QJsonArray { song, event, sfx, general });

    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // The JSON bytes are written as they are; if the caller turned on stream exceptions, a failed
    // write or flush throws here.
    out.write(text.constData(), text.size());
    out.flush();
}
