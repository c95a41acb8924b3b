#include "mivo_core/CL/ChangeLogHeader.h"

#include "ChangeLogFileStream.h"
#include "ChangeLogReader.h"

#include <mivo_core/CL/ChangeLogVersionError.h>

#include <kit/Exceptions.h>
#include <kit/Json.h>

#include <rapidjson/reader.h>

#include <limits>
#include <memory>
#include <string_view>

namespace CL {

namespace {

// A header member as the file gives it.
struct Member {
    bool present = false;
    bool whole = false; // a whole number (that fits 64 bits)
    std::int64_t value = 0;
};

// Follows the file's JSON as RapidJSON reads it and keeps only the header
// members of the top object (the first of each name, as a full read takes them).
// Stops the parse once it has them all, when asked to.
class HeaderHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, HeaderHandler> {
public:
    HeaderHandler(bool stopAfterHeader, const std::function<bool()>* stopRequested)
        : stopAfterHeader_(stopAfterHeader)
        , stopRequested_(stopRequested)
    {
    }

    bool Default() { return Value(false, 0); }
    bool Int64(std::int64_t i) { return Value(true, i); }
    bool Uint64(std::uint64_t u)
    {
        return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? Value(true, static_cast<std::int64_t>(u))
            : Value(false, 0);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (depth_ == 1) {
            rootKey_.assign(text, length);
        } else if (depth_ == 2 && inVersion_) {
            versionKey_.assign(text, length);
        }
        return true;
    }
    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    // The parse was ended here, not by a fault of the text.
    bool StoppedByUs() const { return headerComplete_ || cancelled_ || (rootNotObject_ && stopAfterHeader_); }
    bool Cancelled() const { return cancelled_; }
    bool RootNotObject() const { return rootNotObject_; }

    Member dataVersion;
    bool versionPresent = false;
    bool versionIsObject = false;
    Member major;
    Member minor;
    Member modified;

private:
    bool Poll()
    {
        if (stopRequested_ != nullptr && ++values_ % 4096 == 0 && (*stopRequested_)()) {
            cancelled_ = true;
            return false;
        }
        return true;
    }

    // A value arrives at the current depth.
    bool Value(bool whole, std::int64_t number)
    {
        if (depth_ == 0) {
            return RootNotObject();
        }
        if (depth_ == 1) {
            if (rootKey_ == "dataVersion") {
                Take(dataVersion, whole, number);
            } else if (rootKey_ == "modified") {
                Take(modified, whole, number);
            } else if (rootKey_ == "version" && !versionPresent) {
                versionPresent = true;
            }
            return MemberDone();
        }
        if (depth_ == 2 && inVersion_) {
            if (versionKey_ == "major") {
                Take(major, whole, number);
            } else if (versionKey_ == "minor") {
                Take(minor, whole, number);
            }
        }
        return Poll();
    }

    static void Take(Member& member, bool whole, std::int64_t number)
    {
        if (!member.present) {
            member = Member { true, whole, number };
        }
    }

    bool Open(bool object)
    {
        if (depth_ == 0 && !object) {
            ++depth_;
            return RootNotObject();
        }
        if (depth_ == 1) {
            if (rootKey_ == "version" && !versionPresent) {
                versionPresent = true;
                versionIsObject = object;
                inVersion_ = object;
            } else if (rootKey_ == "dataVersion") {
                Take(dataVersion, false, 0);
            } else if (rootKey_ == "modified") {
                Take(modified, false, 0);
            }
        } else if (depth_ == 2 && inVersion_) {
            if (versionKey_ == "major") {
                Take(major, false, 0);
            } else if (versionKey_ == "minor") {
                Take(minor, false, 0);
            }
        }
        ++depth_;
        return Poll();
    }

    bool Close()
    {
        --depth_;
        if (depth_ == 1) {
            inVersion_ = false;
            return MemberDone();
        }
        return Poll();
    }

    // No changelog: the header alone is not read on; the whole-file check reads
    // on, so that a damaged file is called damaged as a full read calls it.
    bool RootNotObject()
    {
        rootNotObject_ = true;
        return !stopAfterHeader_ && Poll();
    }

    // A member of the top object is complete.
    bool MemberDone()
    {
        if (stopAfterHeader_ && dataVersion.present && versionPresent && !inVersion_ && modified.present) {
            headerComplete_ = true;
            return false;
        }
        return Poll();
    }

    bool stopAfterHeader_;
    const std::function<bool()>* stopRequested_;
    int depth_ = 0;
    std::string rootKey_;
    std::string versionKey_;
    bool inVersion_ = false;
    bool headerComplete_ = false;
    bool cancelled_ = false;
    bool rootNotObject_ = false;
    std::size_t values_ = 0;
};

// The changelog reader's sentences, so that the list and a load say the same.
class Failure {
public:
    explicit Failure(std::string fileName)
        : fileName_(std::move(fileName))
    {
    }
    void SetNewerFormat(bool newer) { newer_ = newer; }

    [[noreturn]] void Fail(const std::string& where, const std::string& why) const
    {
        ChangeLogReader::ThrowUnreadable(fileName_, where, why, newer_);
    }

    std::int64_t Whole(const Member& member, const char* key, const std::string& where, bool required,
        std::int64_t high) const
    {
        if (!member.present) {
            if (required) {
                Fail(where, std::string("\"") + key + "\" is missing.");
            }
            return 0;
        }
        if (!member.whole || member.value < 0 || member.value > high) {
            Fail(where,
                std::string("\"") + key + "\" must be a whole number from 0 to " + std::to_string(high)
                    + ".");
        }
        return member.value;
    }

private:
    std::string fileName_;
    bool newer_ = false;
};

ChangeLogHeader Judge(const HeaderHandler& h, const Failure& failure)
{
    if (h.RootNotObject()) {
        failure.Fail({}, "it does not hold a changelog.");
    }
    if (!h.dataVersion.present || !h.dataVersion.whole || h.dataVersion.value < 1) {
        failure.Fail(
            {}, "it does not say which data format it uses, so it is no changelog this program knows.");
    }
    ChangeLogHeader header;
    header.dataFormatVersion
        = static_cast<int>(std::min<std::int64_t>(h.dataVersion.value, std::numeric_limits<int>::max()));
    Failure judged = failure;
    judged.SetNewerFormat(header.dataFormatVersion > ChangeLog::kDataFormatVersion);
    if (!h.versionPresent) {
        judged.Fail({}, "\"version\" is missing.");
    }
    if (!h.versionIsObject) {
        judged.Fail({}, "\"version\" must be an object.");
    }
    constexpr std::int64_t kPartMax = 0xffff;
    const auto major = static_cast<std::uint16_t>(judged.Whole(h.major, "major", "version", true, kPartMax));
    const auto minor = static_cast<std::uint16_t>(judged.Whole(h.minor, "minor", "version", true, kPartMax));
    header.version = cmn::MIVOVersion(major, minor);
    header.modificationTime = static_cast<std::uint32_t>(
        judged.Whole(h.modified, "modified", {}, false, std::numeric_limits<std::uint32_t>::max()));
    return header;
}

std::optional<ChangeLogHeader> Read(
    const std::string& path, bool stopAfterHeader, const std::function<bool()>* stopRequested)
{
    // The stream the full read uses: its limits hold here too, and what a load
    // refuses the check refuses with the same sentence.
    auto in = std::make_unique<detail::ChangeLogFileStream>(path);
    HeaderHandler handler(stopAfterHeader, stopRequested);
    kit::json::ExactNumbers<HeaderHandler> numbers(handler);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag
        | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag>(*in, numbers);
    if (in->Failed()) {
        throw kit::IoError("The changelog file \"" + in->Name() + "\" could not be read.");
    }
    if (handler.Cancelled()) {
        return std::nullopt;
    }
    Failure failure(in->Name());
    if (result.IsError() && !handler.StoppedByUs()) {
        failure.SetNewerFormat(
            handler.dataVersion.whole && handler.dataVersion.value > ChangeLog::kDataFormatVersion);
        const std::string why = in->TooLong()
            ? detail::JsonTokenLength::TooLongWhy(result.Offset())
            : kit::json::DescribeError(
                result, static_cast<std::size_t>(in->Size()), numbers.NumberTooLarge());
        failure.Fail({}, "it is damaged or incomplete: " + why + ".");
    }
    return Judge(handler, failure);
}

} // namespace

ChangeLogHeader ChangeLogHeaderReader::ReadFile(const std::string& path)
{
    return *Read(path, true, nullptr);
}

std::optional<ChangeLogHeader> ChangeLogHeaderReader::CheckFile(
    const std::string& path, const std::function<bool()>& stopRequested)
{
    return Read(path, false, &stopRequested);
}

} // namespace CL
