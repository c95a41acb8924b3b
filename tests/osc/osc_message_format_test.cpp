/*
 * Checks the OSC message layer both ways: `OscUdpClient::BuildDatagram` and `HasAddress` turn a
 * changelog cue line into datagram bytes, and `OscMessage` parses bytes back into an address and
 * typed parameters. Table-driven suites compare the builder's output, as hex, with bytes made by
 * `osc_test::Datagram` outside the library. Round trips compare `Describe` of the parsed message
 * with expected text and check that parsing consumed every byte. Parse-error cases compare
 * exception texts exactly, so any change to a message text must also change these tables. The last
 * test swaps the process-wide C++ and Qt locales and then restores both.
 */
#include "OscTestDatagram.h"

#include "OscFloat32.h"
#include "OscFloat64.h"
#include "OscInt32.h"
#include "OscInt64.h"
#include "OscMessage.h"
#include "OscParamType.h"
#include "OscString.h"
#include "OscUdpClient.h"

#include <QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <stdexcept>
#include <vector>

using mivo::osc::OscMessage;
using mivo::osc::OscParamType;
using mivo::osc::OscUdpClient;

namespace {

// `toStdString` copies `size()` bytes, so embedded NULs and padding survive into the `std::string`
// that is compared.
std::string Bytes(const QByteArray& datagram)
{
    return datagram.toStdString();
}

// One two-digit pair per byte, separated by spaces, so a failed comparison shows which byte
// differs instead of unprintable text.
std::string Hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex(' ').toStdString();
}

// "address tags value value ..." of a parsed message, with the values' texts.
std::string Describe(const OscMessage& message)
{
    // Tags are rebuilt from each parsed parameter's type, not read from the datagram. A message
    // without parameters prints as its bare address, with no `,` part.
    std::string tags;
    std::string values;
    for (const auto& param : message.GetParams()) {
        tags += mivo::osc::OscParamTagFromType(param->GetType());
        values += " " + param->ToString();
    }
    return message.GetAddress() + (tags.empty() ? "" : " ," + tags) + values;
}

// Returns the `what()` text of a `std::runtime_error` thrown by the constructor, or "no error"
// when parsing succeeds. Other exception types are not caught and fail the test.
std::string ParseError(const std::string& bytes)
{
    try {
        const OscMessage message(bytes.data(), bytes.size());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// Size check: "/cue/1/start" is 12 bytes, so its NUL pads to 16; ",ifs" plus NUL pads to 8; the
// int32 and float32 take 4 each; "hello" plus NUL pads to 8. 16 + 8 + 4 + 4 + 8 = 40.
TEST(OscBuildDatagram, GoldenBytes)
{
    const QByteArray datagram = OscUdpClient::BuildDatagram(QStringLiteral("/cue/1/start 5 1.5 hello"));
    EXPECT_EQ(datagram.size(), 40);
    EXPECT_EQ(Hex(Bytes(datagram)),
        "2f 63 75 65 2f 31 2f 73 74 61 72 74 00 00 00 00 2c 69 66 73 00 00 00 00 00 00 00 05 3f c0 00 00 68 "
        "65 6c 6c 6f 00 00 00");
}

// "/mivo/go" is 8 bytes, so its NUL pads to 12, and the empty type-tag string "," pads to 4,
// giving 16.
TEST(OscBuildDatagram, AddressAloneHasAnEmptyTypeTagString)
{
    const QByteArray datagram = OscUdpClient::BuildDatagram(QStringLiteral("/mivo/go"));
    EXPECT_EQ(datagram.size(), 16);
    EXPECT_EQ(Bytes(datagram), std::string("/mivo/go\0\0\0\0,\0\0\0", 16));
    // Trailing blanks after the address add nothing to the datagram.
    EXPECT_EQ(Bytes(OscUdpClient::BuildDatagram(QStringLiteral("/mivo/go   "))),
        std::string("/mivo/go\0\0\0\0,\0\0\0", 16));
    // An empty line builds an empty datagram, not one holding only a type-tag string.
    EXPECT_TRUE(OscUdpClient::BuildDatagram(QString()).isEmpty());
    // Both forms are read.
    for (const std::string& bytes :
        { std::string("/mivo/go\0\0\0\0,\0\0\0", 16), std::string("/mivo/go\0\0\0\0", 12) }) {
        // The 12-byte form stops after the address and has no comma at all. The parser must accept
        // it with zero parameters, as it does the 16-byte form.
        const OscMessage message(bytes.data(), bytes.size());
        EXPECT_EQ(message.GetAddress(), "/mivo/go");
        EXPECT_EQ(message.GetParamCount(), 0u);
    }
}

// What the changelog editor lets stand before an address: blanks and tabs only.
TEST(OscBuildDatagram, AnAddressBeginsWithASlashAfterBlanksAndTabs)
{
    // Only spaces and tabs may come before the slash. A lone "/" still counts as an address.
    for (const char* line : { "/a", "  /cue/x 1", "\t/cue/x", " \t /" }) {
        EXPECT_TRUE(OscUdpClient::HasAddress(QString::fromUtf8(line))) << line;
    }
    // A newline, a no-break space and a backslash before the slash all make the line address-less,
    // as does a line of blanks alone.
    for (const char* line : { "", "   ", "cue/x /y", " 1", "\n/cue/x", "\u00a0/cue/x", "\\/cue" }) {
        EXPECT_FALSE(OscUdpClient::HasAddress(QString::fromUtf8(line))) << line;
    }
}

// An empty `datagram` stands for a line from which the builder makes nothing.
struct BuildCase {
    const char* description;
    const char* line;
    std::string datagram; // built independently of the library
};

// Each case pins one rule of line splitting. 3000000000 is above the int32 maximum of 2147483647,
// so it becomes a float. "0x10" and "1,5" are not read as numbers. Quotes make a token a string
// and may join text on both sides of them. An unclosed quote runs to the end of the line, keeping
// its trailing blank.
const std::vector<BuildCase> kBuildCases = {
    { "four character address", "/abc", osc_test::Datagram("/abc") },
    { "quoted string with space then int", "/a \"1 2\" 3",
        osc_test::Datagram("/a", { std::string("1 2"), 3 }) },
    { "extra spaces ignored", "/a   1    2.5   x  ",
        osc_test::Datagram("/a", { 1, 2.5F, std::string("x") }) },
    { "empty quotes", "/a \"\"", osc_test::Datagram("/a", { std::string("") }) },
    { "int32 overflow is a float", "/a 3000000000", osc_test::Datagram("/a", { 3000000000.0F }) },
    { "hex is a string", "/a 0x10", osc_test::Datagram("/a", { std::string("0x10") }) },
    { "quoted number is a string", "/a \"5\"", osc_test::Datagram("/a", { std::string("5") }) },
    { "negative numbers", "/a -7 -0.25", osc_test::Datagram("/a", { -7, -0.25F }) },
    { "text before a quote stays in front", "/a ab\"c d\"",
        osc_test::Datagram("/a", { std::string("abc d") }) },
    { "unterminated quote is a string", "/a \"12 ", osc_test::Datagram("/a", { std::string("12 ") }) },
    { "comma is not a decimal point", "/a 1,5", osc_test::Datagram("/a", { std::string("1,5") }) },
    { "utf8 text", "/a caf\u00e9", osc_test::Datagram("/a", { std::string("caf\xC3\xA9") }) },
    { "utf8 address", "/caf\u00e9/x", osc_test::Datagram("/caf\xC3\xA9/x") },
    // The changelog editor takes a cue written so; the address is what follows.
    { "blanks and tabs before the address left out", " \t /cue/x 1", osc_test::Datagram("/cue/x", { 1 }) },
    { "blanks alone give nothing", " \t ", std::string() },
};

class OscBuildTable : public ::testing::TestWithParam<BuildCase> { };

TEST_P(OscBuildTable, Bytes)
{
    const BuildCase& c = GetParam();
    // Both sides are compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(Hex(Bytes(OscUdpClient::BuildDatagram(QString::fromUtf8(c.line)))), Hex(c.datagram));
}

// Parameterized test names may hold only letters, digits and underscores, so every other character
// becomes '_'. For example, "int32 overflow is a float" becomes "int32_overflow_is_a_float". Two
// descriptions that differ only in punctuation would collide.
std::string CaseName(const std::string& description)
{
    std::string name = description;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

// Each table row is named after its description, so a failing row can be identified without
// counting.
INSTANTIATE_TEST_SUITE_P(Lines, OscBuildTable, ::testing::ValuesIn(kBuildCases),
    [](const auto& info) { return CaseName(info.param.description); });

struct RoundTripCase {
    const char* line;
    const char* parsed; // Describe() of the parsed message
};

class OscRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(OscRoundTrip, BuildThenParse)
{
    const RoundTripCase& c = GetParam();
    const QByteArray datagram = OscUdpClient::BuildDatagram(QString::fromUtf8(c.line));
    // The datagram is parsed straight from the `QByteArray`'s bytes, so the builder's padding must
    // be exactly what the parser expects.
    const OscMessage message(datagram.constData(), static_cast<std::size_t>(datagram.size()));
    EXPECT_EQ(Describe(message), c.parsed);
    // Consumed equal to the datagram's size shows that nothing the builder wrote was left unread
    // or read past.
    EXPECT_EQ(message.GetConsumed(), static_cast<std::size_t>(datagram.size()));
}

// Floats print with six decimals. 1e38 has no exact float32 value, so the nearest float32 is
// printed in full. The empty quoted string shows as two adjacent spaces. "abc" plus NUL fills
// exactly four bytes while "abcd" needs eight, which tests both sides of the padding boundary.
INSTANTIATE_TEST_SUITE_P(Lines, OscRoundTrip,
    ::testing::Values(RoundTripCase { "/mivo/go", "/mivo/go" },
        RoundTripCase { "/cue/1/start 5 1.5 hello", "/cue/1/start ,ifs 5 1.500000 hello" },
        RoundTripCase { "/a -2147483648 2147483647", "/a ,ii -2147483648 2147483647" },
        RoundTripCase { "/a 0.1 -1e3 1e38",
            "/a ,fff 0.100000 -1000.000000 99999996802856924650656260769173209088.000000" },
        RoundTripCase { "/a \"two words\" \"\" x", "/a ,sss two words  x" },
        RoundTripCase { "/abc abc abcd", "/abc ,ss abc abcd" },
        RoundTripCase { "/mivo/song/12/show/abc/play", "/mivo/song/12/show/abc/play" }));

struct ParseErrorCase {
    const char* description;
    std::string bytes;
    const char* error;
};

// The byte counts are chosen to fall just short of what each tag needs. In "short int32", the
// address and ",i" take 4 bytes each, leaving 3 of the 4 needed. In "short float64", 15 - 8 leaves
// 7 of 8. In "pad past end", the 6 bytes end before the 8 that "/abcd" needs. In "blob after int",
// the int32 reads fine and the blob tag is then refused.
const std::vector<ParseErrorCase> kParseErrors = {
    { "empty", "", "OSC string is larger than buffer during read of null terminator." },
    { "no NUL", "/mivo/go", "OSC string is larger than buffer during read of null terminator." },
    { "bad pad", std::string("/a\0x", 4),
        "The OSC string /a does not contain proper pad to extend the string to a multiple of 4." },
    { "pad past end", std::string("/abcd\0", 6),
        "The OSC string /abcd is larger than buffer while zero padding." },
    { "tags without NUL", std::string("/a\0\0,i", 6),
        "OSC string is larger than buffer during read of null terminator." },
    { "short int32", std::string("/a\0\0,i\0\0\0\0\0", 11),
        "Cannot read OSC Param of type int32 in less than four bytes." },
    { "short float32", std::string("/a\0\0,f\0\0\0\0", 10),
        "Cannot read OSC Param of type float32 in less than four bytes." },
    { "short string", std::string("/a\0\0,s\0\0ab", 10),
        "OSC string is larger than buffer during read of null terminator." },
    { "bundle", std::string("#bundle\0\0\0\0\0\0\0\0\x01", 16),
        "OSC Bundle detected. OSC Bundles unsupported at this time." },
    { "blob after int", std::string("/a\0\0,ib\0\0\0\0\x01\0\0\0\x01", 16),
        "Unsupported or unknown OSC Type." },
    { "unknown tag", std::string("/a\0\0,x\0\0", 8), "Unsupported or unknown OSC Type." },
    { "short int64", std::string("/a\0\0,h\0\0\0\0\0\0", 12),
        "Cannot read OSC Param of type int64 in less than eight bytes." },
    { "short float64", std::string("/a\0\0,d\0\0\0\0\0\0\0\0\0", 15),
        "Cannot read OSC Param of type float64 in less than eight bytes." },
};

class OscParseErrors : public ::testing::TestWithParam<ParseErrorCase> { };

TEST_P(OscParseErrors, Text)
{
    EXPECT_EQ(ParseError(GetParam().bytes), GetParam().error);
}

// Named by description, like the build table.
INSTANTIATE_TEST_SUITE_P(Datagrams, OscParseErrors, ::testing::ValuesIn(kParseErrors),
    [](const auto& info) { return CaseName(info.param.description); });

TEST(OscParse, WhatIsNotAnError)
{
    // An address that only begins like a bundle is an ordinary address.
    const std::string bundleLike = osc_test::Datagram("#bundlex");
    EXPECT_EQ(OscMessage(bundleLike.data(), bundleLike.size()).GetAddress(), "#bundlex");

    // Without a comma after the address the rest is not looked at.
    const std::string noTags = std::string("/a\0\0xyz", 7);
    // Here no comma follows the address, so the parser reads no parameters.
    const OscMessage plain(noTags.data(), noTags.size());
    EXPECT_EQ(plain.GetParamCount(), 0U);
    // Consumed is 4 because only the padded address "/a" was read.
    EXPECT_EQ(plain.GetConsumed(), 4U);

    // Bytes after the last argument are ignored.
    const std::string trailing = osc_test::Datagram("/a", { 7 }) + "junk";
    const OscMessage withTail(trailing.data(), trailing.size());
    EXPECT_EQ(Describe(withTail), "/a ,i 7");
    // The four junk bytes after the int32 are not counted as consumed.
    EXPECT_EQ(withTail.GetConsumed(), trailing.size() - 4);

    // A bare comma is an empty type-tag string.
    const std::string bareComma = std::string("/a\0\0,\0\0\0", 8);
    // A lone comma, padded to four bytes, yields zero parameters rather than an error.
    EXPECT_EQ(OscMessage(bareComma.data(), bareComma.size()).GetParamCount(), 0U);
}

TEST(OscTypeTags, Mapping)
{
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('i'), OscParamType::Int32);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('f'), OscParamType::Float32);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('s'), OscParamType::String);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('b'), OscParamType::Blob);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('h'), OscParamType::Int64);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('d'), OscParamType::Float64);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('T'), OscParamType::True);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('F'), OscParamType::False);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('N'), OscParamType::Nil);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('I'), OscParamType::Impulse);
    // Tags with no mapping, 't' among them, map to `Unknown` instead of throwing.
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('x'), OscParamType::Unknown);
    EXPECT_EQ(mivo::osc::OscParamTypeFromTag('t'), OscParamType::Unknown);
    // Pins `Blob`'s numeric value, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(OscParamType::Blob), 4);

    EXPECT_EQ(mivo::osc::BuildOscTypeTags({ OscParamType::Int32, OscParamType::String, OscParamType::Blob }),
        ",isb");
    EXPECT_EQ(mivo::osc::ParseOscTypeTags(",fib"),
        (std::vector<OscParamType> { OscParamType::Float32, OscParamType::Int32, OscParamType::Blob }));
    // An empty tag string gives an empty list, while a non-empty one without a leading comma
    // throws.
    EXPECT_TRUE(mivo::osc::ParseOscTypeTags("").empty());
    EXPECT_THAT([] { mivo::osc::ParseOscTypeTags("if"); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("OSC Parameter lists always start with a comma. This one did not.")));
    EXPECT_THAT([] { mivo::osc::OscParamTagFromType(OscParamType::Unknown); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("Unknown OSC Param Type has no character representation.")));
}

// Conversions go one way only: an int32 widens to float32, but a float32 or a string refuses to
// become an int32.
TEST(OscParams, Conversions)
{
    const mivo::osc::OscInt32 integer(-12);
    EXPECT_EQ(integer.ToString(), "-12");
    EXPECT_EQ(integer.ToInt32(), -12);
    EXPECT_FLOAT_EQ(integer.ToFloat32(), -12.0F);

    const mivo::osc::OscFloat32 real(0.5F);
    EXPECT_EQ(real.ToString(), "0.500000");
    EXPECT_THAT([&] { real.ToInt32(); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("Parameter does not convert to int32.")));

    const mivo::osc::OscString text("abc");
    EXPECT_EQ(text.ToString(), "abc");
    EXPECT_THAT([&] { text.ToFloat32(); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("Parameter does not convert to float32.")));
    EXPECT_THAT([&] { text.ToInt32(); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("Parameter does not convert to int32.")));
}

// Peers (liblo's oscsend among them) send int64, float64 and the tags that
// carry no data: the message is read whole, whatever its other arguments.
TEST(OscParse, TheTypeTagsPeersSend)
{
    const std::string bytes = osc_test::Datagram("/mivo/volume",
        { osc_test::Tag { 'T' }, -6.5, osc_test::Tag { 'F' }, std::int64_t { -5000000000 },
            osc_test::Tag { 'N' }, 7, osc_test::Tag { 'I' }, std::string("x") });
    const OscMessage message(bytes.data(), bytes.size());
    EXPECT_EQ(message.GetConsumed(), bytes.size());
    ASSERT_EQ(message.GetParamCount(), 8U);
    const std::vector<OscParamType> types { OscParamType::True, OscParamType::Float64, OscParamType::False,
        OscParamType::Int64, OscParamType::Nil, OscParamType::Int32, OscParamType::Impulse,
        OscParamType::String };
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(message.GetParam(i).GetType(), types[i]) << i;
    }
    // A data-less tag consumes zero bytes, while a float64 consumes eight.
    EXPECT_EQ(message.GetParam(0).GetConsumed(), 0U);
    EXPECT_EQ(message.GetParam(1).GetConsumed(), 8U);
    EXPECT_EQ(message.GetParam(1).ToString(), "-6.500000");
    EXPECT_FLOAT_EQ(message.GetParam(1).ToFloat32(), -6.5F);
    EXPECT_EQ(message.GetParam(3).ToString(), "-5000000000");
    EXPECT_EQ(message.GetParam(5).ToInt32(), 7);
    EXPECT_EQ(message.GetParam(7).ToString(), "x");
    EXPECT_THAT([&] { message.GetParam(0).ToFloat32(); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("Parameter does not convert to float32.")));
}

// Narrowing clamps instead of wrapping: 2^40 becomes the int32 maximum, and ±1e300 becomes
// ±FLT_MAX rather than infinity. Infinity and NaN pass through unchanged.
TEST(OscParams, WideNumbersConvertToTheNearestNarrowValue)
{
    EXPECT_EQ(
        mivo::osc::OscInt64(std::int64_t { 1 } << 40).ToInt32(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(
        mivo::osc::OscInt64(-(std::int64_t { 1 } << 40)).ToInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(mivo::osc::OscInt64(-12).ToInt32(), -12);
    EXPECT_FLOAT_EQ(mivo::osc::OscInt64(-12).ToFloat32(), -12.0F);
    EXPECT_EQ(mivo::osc::OscFloat64(1e300).ToFloat32(), std::numeric_limits<float>::max());
    EXPECT_EQ(mivo::osc::OscFloat64(-1e300).ToFloat32(), -std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isinf(mivo::osc::OscFloat64(std::numeric_limits<double>::infinity()).ToFloat32()));
    EXPECT_TRUE(std::isnan(mivo::osc::OscFloat64(std::numeric_limits<double>::quiet_NaN()).ToFloat32()));
    EXPECT_EQ(mivo::osc::OscFloat64(0.25).ToString(), "0.250000");
    EXPECT_THAT([] { mivo::osc::OscFloat64(1.0).ToInt32(); },
        ::testing::ThrowsMessage<std::runtime_error>(
            ::testing::StrEq("Parameter does not convert to int32.")));
}

TEST(OscParams, ReadFromBytesReportsConsumed)
{
    // OSC numbers are big-endian. The same four bytes read as float32 1.5 or as int32 0x3fc00000,
    // depending only on the tag.
    const char word[] = { 0x3f, static_cast<char>(0xc0), 0, 0 };
    const mivo::osc::OscFloat32 real(word, 4);
    EXPECT_FLOAT_EQ(real.GetValue(), 1.5F);
    EXPECT_EQ(real.GetConsumed(), 4U);
    const mivo::osc::OscInt32 integer(word, 4);
    EXPECT_EQ(integer.GetValue(), 0x3fc00000);

    // An empty string still takes its NUL and three padding bytes, 4 in all. "abcd" needs a fifth
    // byte for its NUL, so it takes 8.
    const std::string empty(4, '\0');
    const mivo::osc::OscString none(empty.data(), empty.size());
    EXPECT_EQ(none.GetValue(), "");
    EXPECT_EQ(none.GetConsumed(), 4U);
    const std::string four = std::string("abcd\0\0\0\0", 8);
    EXPECT_EQ(mivo::osc::OscString(four.data(), four.size()).GetConsumed(), 8U);
}

// A locale whose decimal point is a comma, as a German user's is.
struct CommaDecimal : std::numpunct<char> {
    // Gives formatting that honours the C++ locale a ',' decimal point, which the test below must
    // not see in OSC text.
    char do_decimal_point() const override { return ','; }
};

TEST(OscNumbers, IgnoreTheUsersLocale)
{
    // The locale takes ownership of the `new`-ed facet. The previous global locale is kept so that
    // it can be put back.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const QLocale previousQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // With both locales switched, float text still uses '.', and "1,5" is still built as a string.
    EXPECT_EQ(mivo::osc::OscFloat32(1.5F).ToString(), "1.500000");
    EXPECT_EQ(Hex(Bytes(OscUdpClient::BuildDatagram(QStringLiteral("/a 1.5 1,5")))),
        Hex(osc_test::Datagram("/a", { 1.5F, std::string("1,5") })));

    // Restoring both locales keeps later tests in the same process from running under the comma
    // decimal point.
    QLocale::setDefault(previousQt);
    std::locale::global(previous);
}

} // namespace
