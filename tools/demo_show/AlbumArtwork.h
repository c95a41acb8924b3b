#pragma once

#include <QByteArray>
#include <QString>

namespace mivo::demo {

// The demo show's album cover, drawn from scratch, as JPEG bytes. Needs a
// QGuiApplication for its fonts.
class AlbumArtwork {
public:
    static constexpr int kSize = 600;
    static QByteArray RenderJpeg(const QString& showName);
};

} // namespace mivo::demo
