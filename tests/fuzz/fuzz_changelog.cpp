// A changelog file: read it; one that reads (and is not of a newer format) must
// save and read back equal, so a save never loses what was read.

#include "FuzzSupport.h"

#include <kit/Exceptions.h>
#include <mivo_core/CL/ChangeLog.h>
#include <mivo_core/CL/ChangeLogVersionError.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto in = mivo_fuzz::ScratchFolder() / "Fuzz-1.0.logdata";
    const auto out = mivo_fuzz::ScratchFolder() / "Saved-1.0.logdata";
    mivo_fuzz::WriteFile(in, mivo_fuzz::AsText(data, size));
    CL::ChangeLog changelog;
    try {
        changelog = CL::ChangeLog(in.string(), {});
    } catch (const CL::ChangeLogVersionError&) {
        return 0;
    }
    if (changelog.IsReadOnly()) {
        return 0;
    }
    try {
        changelog.WriteToFile(out.string());
    } catch (const kit::IoError&) {
        mivo_fuzz::Broken("a changelog that was read can be saved");
    }
    try {
        const CL::ChangeLog again(out.string(), {});
        if (!(again == changelog)) {
            mivo_fuzz::Broken("a saved changelog reads back equal");
        }
    } catch (const CL::ChangeLogVersionError&) {
        mivo_fuzz::Broken("a saved changelog can be read again");
    }
    return 0;
}
