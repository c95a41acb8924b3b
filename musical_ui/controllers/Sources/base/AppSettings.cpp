#include "AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <cmath>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/WholeFile.h>

namespace mivo {

namespace {
const QString kDefaultVolumeKey = QStringLiteral("defaultVolume");
const QString kClickVolumeKey = QStringLiteral("clickVolumeLinear");
const QString kOutputDeviceKey = QStringLiteral("defaultOutputDeviceString");
const QString kMidiSourceKey = QStringLiteral("currentMidiSourceName");
const QString kDialogsGroup = QStringLiteral("Dialogs");
// Far beyond a few values and a notice list; only read to see that it reads.
constexpr std::size_t kMaxFileBytes = std::size_t { 16 } << 20;
} // namespace

AppSettings::AppSettings(std::unique_ptr<QSettings> settings)
    : settings(std::move(settings))
    , fileName(this->settings->fileName())
    , defaultVolume(defaultMasterVolume)
    , clickVolumeLinear(defaultClickVolume)
    , defaultOutputDeviceString(defaultOutputDevice)
{
}

AppSettings::AppSettings(QString fileName, QString readProblem)
    : fileName(std::move(fileName))
    , readProblem(std::move(readProblem))
    , defaultVolume(defaultMasterVolume)
    , clickVolumeLinear(defaultClickVolume)
    , defaultOutputDeviceString(defaultOutputDevice)
{
}

std::shared_ptr<AppSettings> AppSettings::Open(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    try {
        kit::ReadWholeFile(file, kMaxFileBytes, "The general settings file \"" + path.toStdString() + "\"");
    } catch (const kit::ReadError& error) {
        if (error.Error() != ENOENT) {
            return std::shared_ptr<AppSettings>(new AppSettings(path,
                QString::fromStdString(error.what())
                    + QStringLiteral(
                        " It is left as it is, to be read again at the next start; until then the "
                        "volumes, the audio device and the MIDI source are the defaults and every "
                        "notice is shown, and changes made to them now will not be saved.")));
        }
    } catch (const kit::IoError&) {
        // Far too large, or no regular file: that is no failing disk, and
        // QSettings takes it as it always has.
    }
    return std::make_shared<AppSettings>(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

AppSettings::~AppSettings() = default;

double AppSettings::ReadVolume(const QString& key, double fallback) const
{
    const QVariant stored = settings->value(key);
    if (!stored.isValid()) {
        return fallback;
    }
    // A hand-edited or damaged value would read as 0.0 and silence playback.
    bool ok = false;
    const double volume = stored.toDouble(&ok);
    return ok && std::isfinite(volume) ? volume : fallback;
}

bool AppSettings::Load()
{
    if (!settings) {
        return false;
    }
    defaultVolume = ReadVolume(kDefaultVolumeKey, defaultMasterVolume);
    clickVolumeLinear = ReadVolume(kClickVolumeKey, defaultClickVolume);
    defaultOutputDeviceString = settings->value(kOutputDeviceKey, defaultOutputDevice).toString();
    currentMidiSourceName = settings->value(kMidiSourceKey, QString()).toString();
    return true;
}

bool AppSettings::Save()
{
    if (!settings) {
        return true;
    }
    settings->setValue(kDefaultVolumeKey, defaultVolume);
    settings->setValue(kOutputDeviceKey, defaultOutputDeviceString);
    settings->setValue(kClickVolumeKey, clickVolumeLinear);
    settings->setValue(kMidiSourceKey, currentMidiSourceName);
    // Written now rather than at some later idle moment, so a crash or a kill
    // right after a change does not lose it.
    return Sync_();
}

QString AppSettings::GetFileName() const
{
    return fileName;
}

double AppSettings::GetDefaultVolume() const
{
    return defaultVolume;
}

void AppSettings::SetDefaultVolume(double volume)
{
    defaultVolume = volume;
}

double AppSettings::GetClickVolumeLinear() const
{
    return clickVolumeLinear;
}

void AppSettings::SetClickVolumeLinear(double volume)
{
    clickVolumeLinear = volume;
}

const QString& AppSettings::GetDefaultOutputDeviceString() const
{
    return defaultOutputDeviceString;
}

void AppSettings::SetDefaultOutputDeviceString(const QString& device)
{
    defaultOutputDeviceString = device;
}

const QString& AppSettings::GetCurrentMidiSourceName() const
{
    return currentMidiSourceName;
}

void AppSettings::SetCurrentMidiSourceName(const QString& name)
{
    currentMidiSourceName = name;
}

bool AppSettings::GetShowDialog(const QString& dialogName) const
{
    if (!settings) {
        return dialogsOfThisRun.value(dialogName, true);
    }
    settings->beginGroup(kDialogsGroup);
    const QStringList stored = settings->value(dialogName).toStringList();
    settings->endGroup();
    // Qt's text-to-bool rule: only empty, "0" and "false" (any case) are false.
    return stored.isEmpty() || QVariant(stored.first()).toBool();
}

void AppSettings::SetShowDialog(const QString& dialogName, bool show)
{
    if (!settings) {
        dialogsOfThisRun.insert(dialogName, show);
        return;
    }
    settings->beginGroup(kDialogsGroup);
    settings->setValue(dialogName, QStringList { show ? QStringLiteral("true") : QStringLiteral("false") });
    settings->endGroup();
    // The user just asked not to be bothered again; keep that even if the run ends badly.
    Sync_();
}

bool AppSettings::Sync_()
{
    // QSettings replaces the file as our own writer does (a temporary file of a
    // name of its own, flushed, renamed), and under its lock file it first
    // takes in what another copy of the program (on another show) stored
    // meanwhile, which a whole-file write of ours would lose. It leaves the
    // folder unflushed: that is done here.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        return false;
    }
    kit::SyncFolderOf(QFile::encodeName(settings->fileName()).toStdString());
    return true;
}

} // namespace mivo
