/*
 * Serves a byte array once, as an open, read-only, sequential device whose readData hands out each
 * byte a single time.
 */
#include "OneShotBody.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mivo::networking {

OneShotBody::OneShotBody(QByteArray content)
    : content_(std::move(content))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    return content_.size() - read_ + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, content_.size() - read_);
    if (count <= 0) {
        // With every byte read this returns -1 (end of data); a zero maxSize with bytes still left
        // returns 0.
        return content_.size() == read_ ? -1 : 0;
    }
    std::memcpy(data, content_.constData() + read_, static_cast<std::size_t>(count));
    read_ += count;
    return count;
}

} // namespace mivo::networking
