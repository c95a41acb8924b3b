/*
 * Checks kit::json::Parse, which fills a rapidjson::Document and returns an error text that is
 * empty on success, for exact numbers, kept integer types and the wording and place of failures.
 * Then checks that kit::path::StaysInside follows symbolic links, and that
 * kit::path::RegularFileSize throws kit::IoError for a FIFO.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "kit/Exceptions.h"
#include "kit/Json.h"
#include "kit/Path.h"

namespace {

// Wrapping the text in an array lets a bare number be parsed as a whole document; -1.0 after a
// failed parse only lets the calling loop go on, since the failure is already recorded.
double ParsedNumber(const std::string& text)
{
    rapidjson::Document document;
    const std::string error = kit::json::Parse(document, "[" + text + "]");
    EXPECT_EQ(error, "") << text;
    return error.empty() ? document[0].GetDouble() : -1.0;
}

// Every number as its text says it; RapidJSON's own full-precision conversion
// reads some zeros with exponents as garbage (0e-309 as 1.99e87).
TEST(Json, NumbersAreReadExactly)
{
    // Covers zeros with any exponent, an underflow to zero (1e-400), the smallest subnormal, the
    // largest finite double and 2^64, which is one past the uint64 range and so is read as a
    // double.
    const std::pair<const char*, double> cases[]
        = { { "0e-309", 0.0 }, { "0e-23", 0.0 }, { "0e-325", 0.0 }, { "0e+300", 0.0 }, { "-0e-309", -0.0 },
              { "1e-400", 0.0 }, { "-12.5e-1", -1.25 }, { "1.9420558894170181", 1.9420558894170181 },
              { "5e-324", 5e-324 }, { "1.7976931348623157e308", 1.7976931348623157e308 },
              { "18446744073709551616", 18446744073709551616.0 } };
    for (const auto& [text, value] : cases) {
        // Comparing bit patterns tells -0.0 from 0.0, which a plain double comparison treats as
        // equal; "-0e-309" must keep its sign bit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ParsedNumber(text)), std::bit_cast<std::uint64_t>(value))
            << text;
    }
}

TEST(Json, WholeNumbersKeepTheirType)
{
    rapidjson::Document document;
    // Without a decimal point a number stays an integer, up to INT64_MAX and UINT64_MAX; "1.0" is
    // not an int.
    ASSERT_EQ(kit::json::Parse(document, R"([7, -7, 9223372036854775807, 18446744073709551615, 1.0])"), "");
    EXPECT_TRUE(document[0].IsInt());
    EXPECT_EQ(document[1].GetInt(), -7);
    EXPECT_EQ(document[2].GetInt64(), INT64_MAX);
    EXPECT_EQ(document[3].GetUint64(), UINT64_MAX);
    EXPECT_FALSE(document[4].IsInt());
}

TEST(Json, FailuresSayWhatAndWhere)
{
    // Only a substring of each message is checked; byte 6 is the offset of the x in {"a": x}.
    const std::pair<const char*, const char*> cases[] = { { R"({"a": )", "it ends too early" },
        { R"({"a": 1)", "it ends too early" }, { R"({"a": x})", "Invalid value. (at byte 6)" },
        { "[1.8e308]", "a number too large to be read" }, { "[1e400]", "Number too big" },
        { "", "The document is empty." } };
    for (const auto& [text, said] : cases) {
        rapidjson::Document document;
        const std::string error = kit::json::Parse(document, text);
        EXPECT_NE(error.find(said), std::string::npos) << text << ": " << error;
    }
}

TEST(Path, StaysInsideFollowsLinks)
{
    // The process id in the name keeps runs at the same time from sharing a tree.
    const auto base
        = std::filesystem::temp_directory_path() / ("mivo_kit_path_" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "show" / "songs");
    std::filesystem::create_directories(base / "show2");
    // "out" resolves to a sibling of show, and "in" resolves to songs itself, so only the resolved
    // target decides containment.
    std::filesystem::create_symlink(base / "show2", base / "show" / "songs" / "out");
    std::filesystem::create_symlink("../songs", base / "show" / "songs" / "in");
    const std::string show = (base / "show").string();
    EXPECT_TRUE(kit::path::StaysInside(show, show + "/songs/1.mid"));
    EXPECT_TRUE(kit::path::StaysInside(show, show + "/songs/in/1.mid"));
    EXPECT_FALSE(kit::path::StaysInside(show, show + "/songs/out/1.mid"));
    EXPECT_FALSE(kit::path::StaysInside(show, show + "/../show2/1.mid"));
    EXPECT_FALSE(kit::path::StaysInside(show, "/etc/passwd"));

    // A FIFO has no regular size, so the call must throw rather than return; the message is
    // checked for its reason.
    ASSERT_EQ(::mkfifo((base / "fifo").c_str(), 0600), 0);
    try {
        kit::path::RegularFileSize((base / "fifo").string(), "The show file");
        ADD_FAILURE() << "a FIFO has a size";
    } catch (const kit::IoError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a regular file"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(base);
}

} // namespace
