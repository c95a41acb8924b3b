/*
 * Loads and saves the OSC settings as a small JSON object marked with version "1.0", and turns the
 * stored address text into a QHostAddress. Read leaves the fields as they are unless the file
 * exists, is read and carries that version. Write always stores all three fields with the version,
 * so a later Read accepts them.
 */
#include "osc_settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/WholeFile.h>

#include <cerrno>
#include <iostream>

namespace mivo::osc {

namespace {

const QString kVersion = QStringLiteral("1.0");
// A few hundred bytes are all the settings there are.
constexpr std::size_t kMaxFileBytes = std::size_t { 1 } << 20;

} // namespace

OscSettings::OscSettings(bool enabled, int listenPort, const QString& listenAddress)
    : oscEnabled(enabled)
    , oscListenPort(listenPort)
    , oscListenAddress(listenAddress)
{
}

void OscSettings::Read(const std::string& path)
{
    std::string bytes;
    try {
        bytes = kit::ReadWholeFile(path, kMaxFileBytes, "The OSC settings file \"" + path + "\"");
    } catch (const kit::ReadError& error) {
        // ENOENT means there is no file yet, so the current values stand. Any other read failure
        // goes back to the caller.
        if (error.Error() == ENOENT) {
            return;
        }
        throw;
    } catch (const kit::IoError& error) {
        qWarning("%s", error.what());
        return;
    }
    // Text that is not JSON, or not an object, gives an empty object; the version check below then
    // fails and the fields are kept.
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).object();
    if (root.value(QStringLiteral("version")) != QJsonValue(kVersion)) {
        return;
    }
    // A missing or non-boolean value turns listening off, even if it was on before Read.
    oscEnabled = root.value(QStringLiteral("oscEnabled")).toBool(false);
    // 0 unless a whole number; a port outside 1-65535 is kept as read and refused by the server.
    oscListenPort = root.value(QStringLiteral("oscListenPort")).toInt(0);
    // A missing or non-string value gives empty text, which GetListenAddress treats as all
    // addresses.
    oscListenAddress = root.value(QStringLiteral("oscListenAddress")).toString();
}

void OscSettings::Write(const std::string& path) const
{
    QJsonObject root;
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("oscEnabled"), oscEnabled);
    root.insert(QStringLiteral("oscListenPort"), oscListenPort);
    root.insert(QStringLiteral("oscListenAddress"), oscListenAddress);

    const QString filePath = QString::fromStdString(path);
    const QString folder = QFileInfo(filePath).absolutePath();
    // If the folder cannot be made, this is only logged; the write is still tried and its failure
    // is caught below.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        std::cerr << "Failed to create path for saving osc settings." << std::endl;
    }
    const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Indented);
    try {
        kit::WriteFileAtomically(
            path, std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
    } catch (const kit::IoError& error) {
        std::cerr << "Failed to write osc settings file: " << error.what() << std::endl;
    }
}

QHostAddress OscSettings::GetListenAddress() const
{
    if (oscListenAddress.trimmed().isEmpty()) {
        return QHostAddress(QHostAddress::Any);
    }
    return QHostAddress(oscListenAddress.trimmed());
}

void OscSettings::RegisterMetaType()
{
    // Queued connections look the type up by this exact name.
    qRegisterMetaType<OscSettings>("osc::OscSettings");
}

} // namespace mivo::osc
