/*
 * Reads and writes the show's credentials file, a JSON object holding a "token" string in the show
 * folder. ReadToken gives an empty token when the file is absent. It refuses a file that group or
 * others may access, caps the size at 64 KiB, and requires a string token. WriteToken replaces the
 * file atomically with mode 0600.
 */
#include <mivo_networking_http/networking/ShowCredentials.h>

#include <kit/AtomicFile.h>
#include <kit/Exceptions.h>
#include <kit/WholeFile.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace mivo::networking {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;

} // namespace

std::string ShowCredentials::ReadToken(const std::string& showFolder)
{
    const fs::path path = fs::path(showFolder) / kFileName;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A failed status call counts as no file: the result is an empty token, not an error.
    if (ec || !fs::exists(status)) {
        return {};
    }
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    // Any group or other bit fails, even 0640. Modes such as 0600 or 0400 pass.
    if ((status.permissions() & others) != fs::perms::none) {
        throw std::runtime_error("The show's credentials file may be read by other users; "
                                 "it must be readable by its owner only (mode 0600).");
    }
    const std::string text = kit::ReadWholeFile(path.string(), kMaxFileSize, "The show's credentials file");
    // fromRawData wraps the text without copying it; text outlives doc here.
    const QJsonDocument doc
        = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    const QJsonValue token = doc.isObject() ? doc.object().value(QStringLiteral("token")) : QJsonValue();
    if (!token.isString()) {
        throw std::runtime_error("The show's credentials file does not hold a token.");
    }
    return token.toString().toStdString();
}

void ShowCredentials::WriteToken(const std::string& showFolder, const std::string& token)
{
    const fs::path path = fs::path(showFolder) / kFileName;
    QJsonObject object;
    object.insert(QStringLiteral("token"), QString::fromStdString(token));
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    try {
        // Owner only, from the temporary file's creation on.
        kit::WriteFileAtomically(
            path.string(), std::string_view(json.constData(), static_cast<std::size_t>(json.size())), 0600);
    } catch (const kit::IoError&) {
        // The IoError's detail is dropped, so callers see only this sentence.
        throw std::runtime_error("The show's credentials file could not be written.");
    }
}

} // namespace mivo::networking
