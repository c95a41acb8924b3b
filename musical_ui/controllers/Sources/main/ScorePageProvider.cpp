#include "ScorePageProvider.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QQuickTextureFactory>
#include <QStringList>

#include <utility>

namespace mivo::qt {

namespace {

std::atomic<unsigned> lastSet { 0 };

// A page's bytes as a device that stops giving them once its set is replaced:
// the image reader then gives up within a piece of a page, so closing the
// window or changing the show never waits on a large page to be decoded.
class PageDevice : public QBuffer {
public:
    PageDevice(QByteArray bytes, std::shared_ptr<ScorePageStore> store, unsigned set)
        : store(std::move(store))
        , set(set)
    {
        setData(std::move(bytes));
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!store->IsCurrent(set)) {
            setErrorString(QStringLiteral("the score was closed"));
            return -1;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    std::shared_ptr<ScorePageStore> store;
    unsigned set;
};

// Decoded where it is asked for (the image loader's own thread), so it is
// finished when handed over.
class PageResponse : public QQuickImageResponse {
public:
    PageResponse(QImage image, QString error)
        : image(std::move(image))
        , error(std::move(error))
    {
        emit finished();
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return error.isEmpty() ? QQuickTextureFactory::textureFactoryForImage(image) : nullptr;
    }
    QString errorString() const override { return error; }

private:
    QImage image;
    QString error;
};

QString CannotShow(qsizetype index, const QString& why)
{
    return QStringLiteral("The score page %1 cannot be shown: %2.").arg(index + 1).arg(why);
}

// The page decoded, or why not. A page past the image reader's allocation
// bound is refused on its header, before the reader would warn of it itself.
std::pair<QImage, QString> Decode(
    QByteArray bytes, const std::shared_ptr<ScorePageStore>& store, unsigned set, qsizetype index)
{
    PageDevice device(std::move(bytes), store, set);
    QImageReader reader(&device);
    const QSize size = reader.size();
    if (!size.isValid()) {
        return { {}, CannotShow(index, QStringLiteral("it is no picture this program reads")) };
    }
    const int bitsPerPixel = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const double decodedBytes
        = double(size.width()) * size.height() * (bitsPerPixel > 0 ? bitsPerPixel : 32) / 8;
    if (QImageReader::allocationLimit() > 0
        && decodedBytes > double(QImageReader::allocationLimit()) * 1024 * 1024) {
        return { {},
            CannotShow(index,
                QStringLiteral("at %1 x %2 pixels it is too large to show")
                    .arg(size.width())
                    .arg(size.height())) };
    }
    QImage image;
    if (!reader.read(&image)) {
        return { {}, CannotShow(index, reader.errorString()) };
    }
    return { std::move(image), {} };
}

} // namespace

unsigned ScorePageStore::NewSet()
{
    return ++lastSet;
}

void ScorePageStore::Set(unsigned set, std::vector<QByteArray> newPages)
{
    std::vector<QByteArray> old;
    {
        std::lock_guard lock(mutex);
        old.swap(pages);
        pages = std::move(newPages);
        current.store(set, std::memory_order_relaxed);
    }
}

void ScorePageStore::Clear(unsigned set)
{
    std::vector<QByteArray> old;
    std::lock_guard lock(mutex);
    if (current.load(std::memory_order_relaxed) == set) {
        old.swap(pages);
        current.store(0, std::memory_order_relaxed);
    }
}

QByteArray ScorePageStore::Page(unsigned set, qsizetype index) const
{
    std::lock_guard lock(mutex);
    if (current.load(std::memory_order_relaxed) != set || index < 0
        || index >= static_cast<qsizetype>(pages.size())) {
        return {};
    }
    return pages[static_cast<std::size_t>(index)];
}

const QString ScorePageProvider::kId = QStringLiteral("scorepages");

ScorePageProvider::ScorePageProvider(std::shared_ptr<ScorePageStore> store)
    : store(std::move(store))
{
}

QString ScorePageProvider::PageUrl(unsigned set, qsizetype index)
{
    return QStringLiteral("image://%1/%2/%3").arg(kId).arg(set).arg(index);
}

QQuickImageResponse* ScorePageProvider::requestImageResponse(
    const QString& id, const QSize& /*requestedSize*/)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    bool setOk = false;
    bool indexOk = false;
    const unsigned set = parts.size() == 2 ? parts[0].toUInt(&setOk) : 0;
    const qsizetype index = parts.size() == 2 ? parts[1].toLongLong(&indexOk) : -1;
    QByteArray bytes = setOk && indexOk ? store->Page(set, index) : QByteArray();
    if (bytes.isEmpty()) {
        // A page of a score closed since: nothing is shown of it any more.
        return new PageResponse({}, QStringLiteral("The score page is no longer open."));
    }
    auto [image, error] = Decode(std::move(bytes), store, set, index);
    return new PageResponse(std::move(image), std::move(error));
}

} // namespace mivo::qt
