#pragma once

#include <filesystem>
#include <system_error>

namespace kit {

// Copies what the folder `from` holds into the folder `to` (made when it is not
// there), subfolders and all, as std::filesystem::copy with
// copy_options::recursive does: each copy made new, with its source's
// permissions (less the umask for files), links followed.
//
// On failure `error` is the system's own error of the call that failed. A disk
// that fills up midway gives ENOSPC ("No space left on device"), where
// std::filesystem reports a short sendfile as EIO ("Input/output error"). What
// was copied up to there stays; the caller removes it.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

} // namespace kit
