#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSettings;

namespace mivo {

// The per-user settings that outlive a run: master and click volume, audio output
// device, MIDI input source, and which dismissable notices are still to be shown.
// Stored in the INI file "general_settings.mivo" of the data folder; the store is
// opened by the caller and handed over.
//
// GUI thread only.
class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(std::unique_ptr<QSettings> settings);
    ~AppSettings() override;

    // Reads the four values; a missing or unreadable value keeps its default.
    bool Load();
    // Writes the four values and flushes them to the file; false when the file
    // could not be written.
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
    double ReadVolume(const QString& key, double fallback) const;
    // Writes what changed to the file now; false when it could not be written.
    bool Sync_();

    const double defaultMasterVolume = 1.0;
    const double defaultClickVolume = 1.0;
    const QString defaultOutputDevice;
    std::unique_ptr<QSettings> settings;
    double defaultVolume = 1.0;
    double clickVolumeLinear = 1.0;
    QString defaultOutputDeviceString;
    QString currentMidiSourceName;
};

} // namespace mivo
