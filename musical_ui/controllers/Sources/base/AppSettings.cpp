#include "AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cmath>

#include <kit/AtomicFile.h>

namespace mivo {

namespace {
const QString kDefaultVolumeKey = QStringLiteral("defaultVolume");
const QString kClickVolumeKey = QStringLiteral("clickVolumeLinear");
const QString kOutputDeviceKey = QStringLiteral("defaultOutputDeviceString");
const QString kMidiSourceKey = QStringLiteral("currentMidiSourceName");
const QString kDialogsGroup = QStringLiteral("Dialogs");
} // namespace

AppSettings::AppSettings(std::unique_ptr<QSettings> settings)
    : settings(std::move(settings))
    , defaultVolume(defaultMasterVolume)
    , clickVolumeLinear(defaultClickVolume)
    , defaultOutputDeviceString(defaultOutputDevice)
{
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
    defaultVolume = ReadVolume(kDefaultVolumeKey, defaultMasterVolume);
    clickVolumeLinear = ReadVolume(kClickVolumeKey, defaultClickVolume);
    defaultOutputDeviceString = settings->value(kOutputDeviceKey, defaultOutputDevice).toString();
    currentMidiSourceName = settings->value(kMidiSourceKey, QString()).toString();
    return true;
}

bool AppSettings::Save()
{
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
    return settings->fileName();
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
    settings->beginGroup(kDialogsGroup);
    const QStringList stored = settings->value(dialogName).toStringList();
    settings->endGroup();
    // Qt's text-to-bool rule: only empty, "0" and "false" (any case) are false.
    return stored.isEmpty() || QVariant(stored.first()).toBool();
}

void AppSettings::SetShowDialog(const QString& dialogName, bool show)
{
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
