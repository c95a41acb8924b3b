#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QString>

#include <string>

namespace mivo::osc {

// The user's settings of OSC remote control, kept in the JSON file
// "osc_settings.mivo" of the per-user data folder. Listening is opt-in: a new
// user has it off until the OSC window switches it on.
//
// A plain value; passed by value through signals under the meta-type name
// "osc::OscSettings" (see RegisterMetaType).
class OscSettings {
public:
    static constexpr int kDefaultListenPort = 55037;
    static constexpr const char* kFileName = "osc_settings.mivo";

    OscSettings() = default;
    OscSettings(bool oscEnabled, int oscListenPort, const QString& oscListenAddress = QString());

    // Replaces the fields from the file. A missing file keeps them, as does one
    // that is no regular file or far too large (with a warning) and one of another
    // version or not JSON (silently). Throws kit::ReadError, with the system's
    // reason, when the file is there but the system fails to read it: that is no
    // damage, and its settings may well be whole.
    void Read(const std::string& path);
    // Writes the fields through a temporary file renamed into place, creating the
    // folder when needed. Failures are written to standard error; never throws.
    void Write(const std::string& path) const;

    // The address to listen on: all addresses when oscListenAddress is empty, a
    // null address when it is not an IP address (the server refuses that).
    QHostAddress GetListenAddress() const;

    // Registers the type for queued signals under "osc::OscSettings".
    static void RegisterMetaType();

    bool operator==(const OscSettings&) const = default;

    bool oscEnabled = false;
    int oscListenPort = kDefaultListenPort;
    // An IP address text; empty for all addresses.
    QString oscListenAddress;
};

} // namespace mivo::osc

Q_DECLARE_METATYPE(mivo::osc::OscSettings)
