/*
 * Packs named byte buffers into an uncompressed ustar tar held in memory, after a 16-byte kHeader
 * prefix. libarchive writes through the Append callback straight into the output vector. Check
 * turns any status other than OK into std::runtime_error carrying libarchive's message. A fixed
 * mtime, uid, gid and mode keep the output the same for the same entries.
 */
#include "ScoreArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace mivo::demo {
namespace {

// The write callback: it appends each block to the vector given as client data and reports all of
// it written, so libarchive never sees a short write.
la_ssize_t Append(struct archive*, void* target, const void* data, size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(target);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return static_cast<la_ssize_t>(length);
}

// Any status other than ARCHIVE_OK fails, warnings included; a null error string becomes "unknown
// error".
void Check(struct archive* a, int result, const char* what)
{
    if (result != ARCHIVE_OK) {
        const char* reason = archive_error_string(a);
        throw std::runtime_error(std::string("The score archive could not be written (") + what
            + "): " + (reason ? reason : "unknown error") + ".");
    }
}

} // namespace

std::vector<unsigned char> ScoreArchive::Pack(
    const std::vector<std::pair<std::string, std::vector<unsigned char>>>& entries)
{
    // The header comes first; the tar blocks follow from byte 16.
    std::vector<unsigned char> out(kHeader, kHeader + 16);
    // The unique_ptr frees the writer on every throw path.
    std::unique_ptr<struct archive, decltype(&archive_write_free)> a(
        archive_write_new(), &archive_write_free);
    if (!a) {
        throw std::runtime_error("The score archive could not be written: libarchive has no memory.");
    }
    Check(a.get(), archive_write_set_format_ustar(a.get()), "tar format");
    Check(a.get(), archive_write_add_filter_none(a.get()), "no compression");
    // &out is the callback's client data; no open or close callbacks are needed.
    Check(a.get(), archive_write_open(a.get(), &out, nullptr, &Append, nullptr), "open");
    for (const auto& [name, bytes] : entries) {
        std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(
            archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_mtime(entry.get(), 0, 0);
        archive_entry_set_uid(entry.get(), 0);
        archive_entry_set_gid(entry.get(), 0);
        Check(a.get(), archive_write_header(a.get(), entry.get()), "entry header");
        // An empty entry writes only its header; for any other entry, a short data write is raised
        // through Check as fatal, with libarchive's error string.
        if (!bytes.empty()
            && archive_write_data(a.get(), bytes.data(), bytes.size())
                != static_cast<la_ssize_t>(bytes.size())) {
            Check(a.get(), ARCHIVE_FATAL, "entry data");
        }
    }
    // Closing writes the closing tar blocks, so out is complete only after this call.
    Check(a.get(), archive_write_close(a.get()), "close");
    return out;
}

} // namespace mivo::demo
