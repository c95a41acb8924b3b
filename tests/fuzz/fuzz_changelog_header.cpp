// The version list against a load, for any file: the list's verdict (the
// header read's refusal, else the whole-file check's) is the load's, word for
// word. What a load takes, the header read and the check take too, with the
// same data format, version and time; what a load refuses, the check refuses
// with the same sentence, and the header read either takes (the fault lies
// after a sound header) or refuses with that sentence too.

#include "FuzzSupport.h"

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/ChangeLogHeader.h>
#include <mivo_core/CL/ChangeLogVersionError.h>

#include <optional>
#include <string>

namespace {

template <typename Read> std::optional<std::string> Refusal(const Read& read)
{
    try {
        read();
        return std::nullopt;
    } catch (const CL::ChangeLogVersionError& e) {
        return std::string(e.what());
    }
}

bool Same(const CL::ChangeLogHeader& header, const CL::ChangeLog& changelog)
{
    return header.version == changelog.GetVersion()
        && header.modificationTime == changelog.GetModificationTime()
        && header.dataFormatVersion == changelog.GetDataFormatVersion();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto in = mivo_fuzz::ScratchFolder() / "Fuzz-1.0.logdata";
    mivo_fuzz::WriteFile(in, mivo_fuzz::AsText(data, size));
    const auto never = [] { return false; };
    std::optional<CL::ChangeLog> full;
    const std::optional<std::string> fullRefusal = Refusal([&] { full = CL::ChangeLog(in.string(), {}); });
    std::optional<CL::ChangeLogHeader> header;
    const std::optional<std::string> headerRefusal
        = Refusal([&] { header = CL::ChangeLogHeaderReader::ReadFile(in.string()); });
    std::optional<CL::ChangeLogHeader> checked;
    const std::optional<std::string> checkRefusal
        = Refusal([&] { checked = CL::ChangeLogHeaderReader::CheckFile(in.string(), never); });
    if (full) {
        if (!header || !Same(*header, *full)) {
            mivo_fuzz::Broken("a changelog that reads has a header that reads the same");
        }
        if (!checked || !Same(*checked, *full)) {
            mivo_fuzz::Broken("a changelog that reads passes the whole-file check the same");
        }
    }
    if (checkRefusal != fullRefusal) {
        mivo_fuzz::Broken("the whole-file check refuses what a load refuses, with its sentence");
    }
    if (headerRefusal && headerRefusal != fullRefusal) {
        mivo_fuzz::Broken("a header read refuses only what a load refuses, with its sentence");
    }
    const std::optional<std::string> listed = headerRefusal ? headerRefusal : checkRefusal;
    if (listed != fullRefusal) {
        mivo_fuzz::Broken("the version list calls a file damaged exactly when a load refuses it");
    }
    return 0;
}
