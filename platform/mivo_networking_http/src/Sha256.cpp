/*
 * Provides file hashing, and a byte-wise ASCII filter for quoting service text.
 */
#include "Sha256.h"

#include <QCryptographicHash>
#include <QFile>

namespace mivo::networking {

std::optional<std::string> Sha256OfFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole open file; a failed read gives nothing rather than the hash of a
    // part.
    if (!hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result().toHex().toStdString();
}

std::string Printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) {
            c = '?';
        }
    }
    return out;
}

} // namespace mivo::networking
