#pragma once

#include "PointToolController.h"

#include <kit/Types.h>
#include <mivo_core/TL/BarsBeats.h>
#include <mivo_core/cmn/MivoEvent.h>

#include <QString>

#include <memory>
#include <string>

namespace mivo {
class NetworkListModel;
}

namespace mivo::qt {

// The OSC cue tool: an OSC command sent to one of the show's destinations when
// playback passes a beat, moved later by a microshift as a caesura is. The
// destinations are read once, when the tool is made.
//
// GUI thread only.
class OscToolController : public PointToolController {
    Q_OBJECT
public:
    OscToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);
    ~OscToolController() override;

    void RefreshShiftInputs() override;
    // The cue goes at the start position.
    void OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32 minStartTick) override;
    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;

public slots:
    void onToolCreationRequest(QString bar, int beat, QString value, QString networkId, double inShift);
    void onToolChangeRequest(QString bar, int beat, QString value, QString networkId, double inShift);

private:
    // Selects the destination with that id in the window; none when it is gone.
    void SelectNetwork(const std::string& networkId);

    std::unique_ptr<mivo::NetworkListModel> networkListModel;
};

} // namespace mivo::qt
