#pragma once

// A handler that writes every message it is given as one line, "address ,tags
// value value", and every error as "error: <message>", into a list the test keeps.

#include "OscMessage.h"
#include "OscParamType.h"
#include "OscProcInterface.h"

#include <QHostAddress>
#include <QStringList>
#include <QUdpSocket>

#include <memory>

namespace osc_test {

class MessageLog : public mivo::osc::OscProcInterface {
public:
    MessageLog(QStringList& lines, bool* destroyed = nullptr)
        : lines_(lines)
        , destroyed_(destroyed)
    {
    }
    ~MessageLog() override
    {
        if (destroyed_ != nullptr) {
            *destroyed_ = true;
        }
    }

    void OnMessage(const mivo::osc::OscMessage& message) override
    {
        std::string tags;
        std::string values;
        for (const auto& param : message.GetParams()) {
            tags += mivo::osc::OscParamTagFromType(param->GetType());
            // True, false, nil and impulse are their tag alone.
            if (!IsTagOnly(param->GetType())) {
                values += " " + param->ToString();
            }
        }
        lines_.append(
            QString::fromStdString(message.GetAddress() + (tags.empty() ? "" : " ," + tags) + values));
    }
    void OnError(const std::string& message, const std::string&) override
    {
        lines_.append(QString::fromStdString("error: " + message));
    }

private:
    static bool IsTagOnly(mivo::osc::OscParamType type)
    {
        using mivo::osc::OscParamType;
        return type == OscParamType::True || type == OscParamType::False || type == OscParamType::Nil
            || type == OscParamType::Impulse;
    }

    QStringList& lines_;
    bool* destroyed_;
};

// A UDP port that was free a moment ago on the loopback address.
inline int FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0, QUdpSocket::DontShareAddress);
    return probe.localPort();
}

} // namespace osc_test
