/*
 * Draws the report's inline icons: each text object's format carries an icon key and a size, and
 * the key maps to an SVG resource. intrinsicSize gives the layout the object's box, and drawObject
 * fits the picture inside it, keeping one renderer per key for later draws.
 */
#include "SvgInlineObject.h"

#include <QDebug>
#include <QPainter>
#include <QSvgRenderer>

namespace mivo::qt {

SvgInlineObject::SvgInlineObject(const QHash<QString, QString>& iconMap, QObject* parent)
    : QObject(parent)
    , iconMap(iconMap)
{
}

SvgInlineObject::~SvgInlineObject() = default;

QSizeF SvgInlineObject::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    double width = format.doubleProperty(kWidthProperty);
    double height = format.doubleProperty(kHeightProperty);
    // A size missing from the format reads as 0, so such an icon takes 12 by 12.
    if (width <= 0) {
        width = 12;
    }
    if (height <= 0) {
        height = 12;
    }
    return QSizeF(width, height);
}

void SvgInlineObject::drawObject(
    QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const QString key = format.stringProperty(kKeyProperty);
    const auto found = iconMap.constFind(key);
    // An unknown key draws nothing and leaves its space blank.
    if (found == iconMap.constEnd()) {
        return;
    }
    // operator[] inserts an empty pointer on first use. It is filled once, so a file that fails to
    // load stays cached and is skipped at each draw.
    std::shared_ptr<QSvgRenderer>& cached = renderers[key];
    if (!cached) {
        cached = std::make_shared<QSvgRenderer>(found.value());
    }
    QSvgRenderer& renderer = *cached;
    if (!renderer.isValid()) {
        qDebug() << "SVG INVALID key=" << key << "path=" << found.value();
        return;
    }
    painter->save();
    QRectF box = renderer.viewBoxF();
    if (box.width() <= 0 || box.height() <= 0) {
        const QSize size = renderer.defaultSize();
        box = QRectF(0, 0, size.width() < 1 ? 1000 : size.width(), size.height() < 1 ? 1000 : size.height());
    }
    // The picture keeps its aspect ratio and is centred: a 24x12 box in a 12x12 rect scales by 0.5
    // to 12x6, with 3 units above and below.
    const double scale = std::min(rect.height() / box.height(), rect.width() / box.width());
    const double width = box.width() * scale;
    const double height = box.height() * scale;
    const QRectF target(
        rect.x() + (rect.width() - width) / 2, rect.y() + (rect.height() - height) / 2, width, height);
    renderer.render(painter, target);
    painter->restore();
}

} // namespace mivo::qt
