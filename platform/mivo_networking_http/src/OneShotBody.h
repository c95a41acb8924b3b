#pragma once

#include <QByteArray>
#include <QIODevice>

namespace mivo::networking {

// A request body that can be read once only. Qt's network access manager sends
// a request again when its connection closes before an answer, rewinding its
// body to do so; an upload is not idempotent (the service may have stored it
// already), so its body refuses to be rewound and the request fails instead.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray content);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray content_;
    qint64 read_ = 0;
};

} // namespace mivo::networking
