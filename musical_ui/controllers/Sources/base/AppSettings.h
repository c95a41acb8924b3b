#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QSettings;

namespace mivo {

// The per-user settings that outlive a run: master and click volume, audio output
// device, MIDI input source, and which dismissable notices are still to be shown.
// Stored in the INI file "general_settings.mivo" of the data folder; the store is
// opened by Open, or by the caller and handed over.
//
// GUI thread only.
class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(std::unique_ptr<QSettings> settings);
    ~AppSettings() override;

    // The settings of the INI file at `path`, read first as a whole: a file that
    // is there but that the system fails to read (a failing disk, a share that
    // dropped) is never handed to QSettings, which would take what it read up to
    // the failure for the file and write that back over it with the next change.
    // Its settings may well be whole: they are then the defaults for this run,
    // changes are kept for this run only, nothing is written to the file, and
    // ReadProblem says so. A missing file is a first start: defaults, and the
    // first change writes it.
    static std::shared_ptr<AppSettings> Open(const QString& path);

    // Why the file could not be read and what that means for this run, for the
    // user; empty when it was read or was not there.
    const QString& ReadProblem() const { return readProblem; }

    // Reads the four values; a missing or unreadable value keeps its default.
    // False, keeping the values of this run, while the file could not be read.
    bool Load();
    // Writes the four values and flushes them to the file; false when the file
    // could not be written. Writes nothing, and is no failure, while the file
    // could not be read: the user is told once, at the start (ReadProblem).
    bool Save();
    // The file the settings are kept in.
    QString GetFileName() const;

    double GetDefaultVolume() const;
    void SetDefaultVolume(double volume);
    double GetClickVolumeLinear() const;
    void SetClickVolumeLinear(double volume);
    const QString& GetDefaultOutputDeviceString() const;
    void SetDefaultOutputDeviceString(const QString& device);
    const QString& GetCurrentMidiSourceName() const;
    void SetCurrentMidiSourceName(const QString& name);

    // Whether the notice of that name is still to be shown (true when never stored).
    bool GetShowDialog(const QString& dialogName) const;
    void SetShowDialog(const QString& dialogName, bool show);

private:
    // Settings kept for this run only, in place of the file at `fileName` that
    // could not be read.
    AppSettings(QString fileName, QString readProblem);

    double ReadVolume(const QString& key, double fallback) const;
    // Writes what changed to the file now; false when it could not be written.
    bool Sync_();

    const double defaultMasterVolume = 1.0;
    const double defaultClickVolume = 1.0;
    const QString defaultOutputDevice;
    // Null while the file could not be read.
    std::unique_ptr<QSettings> settings;
    const QString fileName;
    const QString readProblem;
    // The notices' answers of this run while the file could not be read.
    QHash<QString, bool> dialogsOfThisRun;
    double defaultVolume = 1.0;
    double clickVolumeLinear = 1.0;
    QString defaultOutputDeviceString;
    QString currentMidiSourceName;
};

} // namespace mivo
