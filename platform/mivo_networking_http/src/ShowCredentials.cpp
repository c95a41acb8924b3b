#include <mivo_networking_http/networking/ShowCredentials.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace mivo::networking {

namespace fs = std::filesystem;

namespace {

constexpr qint64 kMaxFileSize = 64 * 1024;

} // namespace

std::string ShowCredentials::ReadToken(const std::string& showFolder)
{
    const fs::path path = fs::path(showFolder) / kFileName;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        return {};
    }
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    if ((status.permissions() & others) != fs::perms::none) {
        throw std::runtime_error("The show's credentials file may be read by other users; "
                                 "it must be readable by its owner only (mode 0600).");
    }
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) {
        throw std::runtime_error("The show's credentials file could not be read.");
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonValue token = doc.isObject() ? doc.object().value(QStringLiteral("token")) : QJsonValue();
    if (!token.isString()) {
        throw std::runtime_error("The show's credentials file does not hold a token.");
    }
    return token.toString().toStdString();
}

void ShowCredentials::WriteToken(const std::string& showFolder, const std::string& token)
{
    const fs::path path = fs::path(showFolder) / kFileName;
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("The show's credentials file could not be written.");
    }
    // Owner only before any secret is in the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QJsonObject object;
    object.insert(QStringLiteral("token"), QString::fromStdString(token));
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        throw std::runtime_error("The show's credentials file could not be written.");
    }
}

} // namespace mivo::networking
