/*
 * Turns a service reply into one short display line. ServiceMessage takes the "message" string of
 * a JSON object body, and PlainLine blanks hidden characters, collapses whitespace and shortens
 * the text.
 */
#include <mivo_networking_http/networking/ServiceText.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace mivo::networking {

namespace {

// Longer messages are cut: a message must stay readable whole in its window.
constexpr qsizetype kMessageLimit = 300;

} // namespace

std::string ServiceMessage(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) {
        // A body that is not a JSON object, including invalid JSON, gives an empty message. A
        // missing or non-string field gives an empty message too.
        return {};
    }
    return doc.object().value(QStringLiteral("message")).toString().toStdString();
}

std::string PlainLine(const std::string& text)
{
    QString line;
    for (const QChar c : QString::fromStdString(text)) {
        const QChar::Category category = c.category();
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        line += hidden ? QChar(u' ') : c;
    }
    line = line.simplified();
    if (line.size() > kMessageLimit) {
        // The text is cut to 299 characters plus the ellipsis, so the line is exactly 300 long.
        line = line.left(kMessageLimit - 1) + QChar(u'…');
    }
    return line.toStdString();
}

} // namespace mivo::networking
