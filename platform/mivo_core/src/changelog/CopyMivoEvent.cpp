/*
 * Makes events of the changelog's event kinds. MakeMivoEvent maps an event code to a default-made
 * event of its class and refuses any code with no case with std::invalid_argument, naming the
 * code. CopyMivoEvent gives a shared copy of an event made by the event's own Clone.
 */
#include "mivo_core/CL/CopyMivoEvent.h"

#include "EventKinds.h"
#include "mivo_core/CL/SongLog.h"

#include <stdexcept>

namespace CL {

std::unique_ptr<cmn::MivoEvent> MakeMivoEvent(unsigned char code)
{
    switch (code) {
    case Vamp::kCode:
        return std::make_unique<Vamp>();
    case Repeat::kCode:
        return std::make_unique<Repeat>();
    case Cut::kCode:
        return std::make_unique<Cut>();
    case Transpose::kCode:
        return std::make_unique<Transpose>();
    case TempoScale::kCode:
        return std::make_unique<TempoScale>();
    case Marker::kCode:
        return std::make_unique<Marker>();
    case Click::kCode:
        return std::make_unique<Click>();
    case Fermata::kCode:
        return std::make_unique<Fermata>();
    case Caesura::kCode:
        return std::make_unique<Caesura>();
    case Sfx::kCode:
        return std::make_unique<Sfx>();
    case AmbientSfx::kCode:
        return std::make_unique<AmbientSfx>();
    case Osc::kCode:
        return std::make_unique<Osc>();
    default:
        // The message describes the code through detail::DescribeCode rather than printing the raw
        // byte.
        throw std::invalid_argument("There is no kind of event with " + detail::DescribeCode(code) + ".");
    }
}

std::shared_ptr<cmn::MivoEvent> CopyMivoEvent(const cmn::MivoEvent& event)
{
    // The shared pointer takes ownership of the copy Clone returns.
    return std::shared_ptr<cmn::MivoEvent>(event.Clone());
}

} // namespace CL
