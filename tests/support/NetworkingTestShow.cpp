/*
 * Builds the test show's content: its show.json text, a deterministic byte pattern and a lowercase
 * hex SHA-256 digest.
 */
#include "NetworkingTestShow.h"

#include <QCryptographicHash>

namespace networking_test {

QByteArray ShowJson(const std::string& baseAddress)
{
    return QByteArray(R"({"formatVersion": 1, "showId": ")") + kShowId
        + R"(", "showName": "Spring Show", "webServiceBase": ")" + QByteArray::fromStdString(baseAddress)
        + R"(", "songs": [{"number": "1", "title": "Opening", "midiFile": "1.mid"}]})";
}

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // Byte i is (i * 31 + 7) % 251: 7, 38, 69 and so on, repeating every 251 bytes.
        bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    }
    return bytes;
}

QByteArray Sha256Hex(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

} // namespace networking_test
