#pragma once

#include <QByteArray>
#include <QQuickAsyncImageProvider>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace mivo::qt {

// The score pages of the loaded show, as the package held them (their PNG
// bytes), for the score view's images. One set at a time: a new set (the next
// show, the package read again) replaces the last, and decoding a page of a
// replaced set stops where it is. Any thread.
class ScorePageStore {
public:
    // A number no set of this process had before.
    static unsigned NewSet();

    // `pages` become the pages of set `set`, in view order.
    void Set(unsigned set, std::vector<QByteArray> pages);
    // Drops the pages when `set` is still the one held.
    void Clear(unsigned set);
    // The bytes of page `index` of `set`; empty when that set is gone.
    QByteArray Page(unsigned set, qsizetype index) const;
    // False once `set` is replaced or cleared: a decoding of one of its pages
    // can end.
    bool IsCurrent(unsigned set) const { return current.load(std::memory_order_relaxed) == set; }

private:
    mutable std::mutex mutex;
    std::vector<QByteArray> pages;
    std::atomic<unsigned> current { 0 };
};

// Hands the score view the pages of a ScorePageStore, decoded as they are
// shown: "image://scorepages/<set>/<index>". A page that cannot be decoded
// fails with one sentence (which the image writes to the log once) rather than
// a warning of the image reader's own.
class ScorePageProvider : public QQuickAsyncImageProvider {
public:
    static const QString kId;

    explicit ScorePageProvider(std::shared_ptr<ScorePageStore> store);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    const std::shared_ptr<ScorePageStore>& Store() const { return store; }

    // The URL of page `index` of `set`.
    static QString PageUrl(unsigned set, qsizetype index);

private:
    std::shared_ptr<ScorePageStore> store;
};

} // namespace mivo::qt
