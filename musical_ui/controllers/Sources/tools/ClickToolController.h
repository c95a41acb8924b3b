#pragma once

#include "RangeToolController.h"

#include <QString>

#include <memory>
#include <vector>

namespace mivo::qt {

// The click tool: a region whose click plays at another resolution, chosen from
// those the player offers for the region (a CL::Click). Its positions lie on the
// grid without the click edits.
class ClickToolController : public RangeToolController {
    Q_OBJECT
public:
    ClickToolController(QQmlEngine* engine, std::shared_ptr<Interface> player, EditController* editController,
        QObject* parent);

    void ConnectSignals() override;
    void OpenForNewEvent(const TL::BarsBeats& start, const TL::BarsBeats& end, UInt32 minStartTick) override;
    void OpenForEvent(cmn::MivoEvent* event, UInt32 minStartTick) override;

public slots:
    // The resolutions for the chosen region become the choices; the first is chosen.
    void updateClicksModel();

private:
    // The resolutions the player offers between the chosen In and Out positions.
    std::vector<int> GetClickChoices() const;
    // Chooses that resolution when it is offered; otherwise the choice stays.
    void SelectClickCount(int count);
    // Says in the window, before OK, when the tool's song has no click track: the
    // edit is still made (changelogs hold such edits), but nothing of it sounds.
    void ShowClickTrackNote();
};

} // namespace mivo::qt
