#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTextObjectInterface>

#include <memory>

class QSvgRenderer;

namespace mivo::qt {

// Draws the report's icons as vector pictures: an object-replacement character
// of object type kObjectType carries the icon's key, width and height in its
// format, and the key is looked up in the icon map (key to SVG resource).
class SvgInlineObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1303;
    static constexpr int kKeyProperty = QTextFormat::UserProperty + 1;
    static constexpr int kWidthProperty = QTextFormat::UserProperty + 2;
    static constexpr int kHeightProperty = QTextFormat::UserProperty + 3;

    SvgInlineObject(const QHash<QString, QString>& iconMap, QObject* parent);
    ~SvgInlineObject() override;

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
        const QTextFormat& format) override;

private:
    QHash<QString, QString> iconMap;
    // Each picture is read once per document, however often it is drawn.
    QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
};

} // namespace mivo::qt
