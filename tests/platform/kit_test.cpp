/*
 * Checks small kit helpers one by one: locale-independent number wording, the order songs are
 * numbered in, splitting and joining paths, a map whose values keep their address, a lock
 * forwarded through an interface, the exception types and an output buffer that writes all at
 * once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "kit/CoutBuffer.h"
#include "kit/Exceptions.h"
#include "kit/Lock.h"
#include "kit/NumericStringCompare.h"
#include "kit/Path.h"
#include "kit/SentenceNumbers.h"
#include "kit/ptr_map.h"

namespace {

// Decimals as a sentence writes them, in the default Latin signs: the process's
// locale (a Qt program takes the desktop's, German writes "87,5" with printf)
// does not change them.
TEST(SentenceNumbers, DecimalsLeaveTrailingZerosOffWhateverTheProcessLocale)
{
    // The name is copied because the text setlocale returns may be overwritten by the next
    // setlocale call, and it is needed to restore the locale.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // If the German locale is missing, the checks still run in the locale already set, and the
    // test is marked skipped only afterwards, so their results still count.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    namespace numbers = kit::sentence_numbers;
    EXPECT_EQ(numbers::Percent(87.5, 2), "87.5%");
    EXPECT_EQ(numbers::Percent(150.0, 2), "150%");
    EXPECT_EQ(numbers::Percent(33.3333, 2), "33.33%");
    // -0.001 rounds to zero at two places and is written with no minus sign.
    EXPECT_EQ(numbers::Decimal(-0.001, 2), "0");
    EXPECT_EQ(numbers::Decimal(-2.5, 1), "-2.5");
    // Very large values come out in exponent form rather than as a long run of digits.
    EXPECT_EQ(numbers::Percent(1e12, 2), "1e+12%");
    EXPECT_EQ(numbers::Whole(-40), "-40");
    EXPECT_EQ(numbers::Label("12a"), "12a");
    // Restored before the skip so later tests run in the locale they started with.
    std::setlocale(LC_NUMERIC, before.c_str());
    if (!german) {
        GTEST_SKIP() << "no German locale on this machine: checked in the C locale only";
    }
}

struct OrderCase {
    const char* a;
    const char* b;
    int expected; // sign of Compare(a, b)
};

TEST(NumericStringCompare, OrdersSongNumbersAsPeopleReadThem)
{
    // Digit runs compare by value, even past the uint64 range ("99999999999999999999" before
    // "100000000000000000000"). A bare number comes before the same number with a letter, the
    // empty string comes first, and a letter sorts after a digit.
    const OrderCase cases[] = {
        { "2", "10", -1 },
        { "10", "2", 1 },
        { "12", "12A", -1 },
        { "12A", "13", -1 },
        { "12A", "12B", -1 },
        { "1", "1", 0 },
        { "01", "1", -1 },
        { "1", "01", 1 },
        { "", "1", -1 },
        { "A", "1", 1 },
        { "1A", "1A2", -1 },
        { "Act 2", "Act 10", -1 },
        { "99999999999999999999", "100000000000000000000", -1 },
        { "0", "00", -1 },
    };
    for (const auto& c : cases) {
        int got = kit::NumericStringCompare::Compare(c.a, c.b);
        // Compare may return any magnitude; only its sign is checked.
        int sign = (got > 0) - (got < 0);
        EXPECT_EQ(sign, c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

TEST(NumericStringCompare, SortsAShowsSongList)
{
    std::vector<std::string> songs = { "10", "2", "12A", "1", "12", "Entr'acte", "3B", "3" };
    // Used directly as the sort comparator, so it must give a consistent strict ordering.
    std::sort(songs.begin(), songs.end(), kit::NumericStringCompare());
    EXPECT_EQ(songs, (std::vector<std::string> { "1", "2", "3", "3B", "10", "12", "12A", "Entr'acte" }));
}

TEST(Path, SplitextTable)
{
    struct Case {
        const char* path;
        const char* root;
        const char* ext;
    };
    // The extension starts at the last dot of the last path component. A leading dot (".hidden",
    // "..") starts none, a dot in a directory name is ignored, and a trailing dot yields "." as
    // the extension.
    const Case cases[] = {
        { "Spring Show-2.3.logdata", "Spring Show-2.3", ".logdata" },
        { "a/b/c.txt", "a/b/c", ".txt" },
        { "archive.tar.gz", "archive.tar", ".gz" },
        { "noext", "noext", "" },
        { ".hidden", ".hidden", "" },
        { "..", "..", "" },
        { "dir.d/file", "dir.d/file", "" },
        { "dir/.profile.bak", "dir/.profile", ".bak" },
        { "trailing.", "trailing", "." },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        auto [root, ext] = kit::path::splitext(c.path);
        EXPECT_EQ(root, c.root) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(Path, JoinTable)
{
    // A trailing slash is not doubled, an empty first part gives the second alone, and an absolute
    // second part replaces the first.
    EXPECT_EQ(kit::path::Join("show", "mixersettings"), "show/mixersettings");
    EXPECT_EQ(kit::path::Join("show/", "mixersettings"), "show/mixersettings");
    EXPECT_EQ(kit::path::Join("", "file"), "file");
    EXPECT_EQ(kit::path::Join("show", "/abs"), "/abs");
    EXPECT_EQ(kit::path::Join("a", "b", "c"), "a/b/c");
    EXPECT_EQ(kit::path::Basename("a/b/c.score"), "c.score");
}

TEST(PtrMap, ValuesKeepTheirAddressAcrossInsertions)
{
    kit::ptr_map<int, std::string> map;
    // emplace returns a reference to the stored value; the hundred inserts that follow must not
    // move it.
    std::string& first = map.emplace(5, "five");
    for (int i = 0; i < 100; ++i) {
        map.emplace(i + 10, "x");
    }
    EXPECT_EQ(&first, &map.at(5));
    // get answers a missing key with nullptr, while at throws std::out_of_range.
    EXPECT_EQ(map.get(999), nullptr);
    EXPECT_THROW(map.at(999), std::out_of_range);

    // A copy gets values of its own with equal content at other addresses.
    kit::ptr_map<int, std::string> copy = map;
    EXPECT_EQ(copy.at(5), "five");
    EXPECT_NE(&copy.at(5), &map.at(5)); // a deep copy
}

TEST(LockReference, ForwardsToTheCallersLock)
{
    std::recursive_mutex mutex;
    std::unique_lock<std::recursive_mutex> held(mutex);
    // Calls made through the LockInterface base act on the caller's unique_lock, so its owns_lock
    // reflects them.
    kit::LockReference<std::unique_lock<std::recursive_mutex>> ref(held);
    const kit::LockInterface& lock = ref;
    lock.unlock();
    EXPECT_FALSE(held.owns_lock());
    EXPECT_TRUE(lock.try_lock());
    EXPECT_TRUE(held.owns_lock());
    // std::unique_lock::lock throws std::system_error when the unique_lock already owns its mutex,
    // even a recursive one.
    EXPECT_THROW(lock.lock(), std::system_error); // already owned by this unique_lock
}

TEST(Exceptions, AreRuntimeErrorsWithTheirText)
{
    try {
        throw kit::IoError("The file x could not be read.");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The file x could not be read.");
    }
    // NotImplementedError must be catchable as kit::RuntimeError.
    EXPECT_THROW(throw kit::NotImplementedError("n"), kit::RuntimeError);
}

TEST(CoutBuffer, WritesOnFlushInOnePiece)
{
    std::ostringstream target;
    {
        // Text collects in the buffer and reaches the target only when the buffer is destroyed at
        // the end of this scope.
        kit::CoutBuffer buffer(target);
        buffer << "bar " << 12 << '\n';
        EXPECT_EQ(target.str(), "");
        EXPECT_EQ(buffer.str(), "bar 12\n");
    }
    EXPECT_EQ(target.str(), "bar 12\n");
}

} // namespace
