#pragma once

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// Reading JSON that comes from outside. RapidJSON's own number conversion reads
// some exact values wrongly (a zero with a large negative exponent, "0e-309",
// comes back as 1.99e87), so every number is taken as its text and converted
// here with std::from_chars, which is exact.
namespace kit::json {

// Passes a SAX stream on to `Handler`, numbers turned from their text into
// Int64/Uint64 (whole numbers that fit) or Double calls. Parse with
// rapidjson::kParseNumbersAsStringsFlag so that every number arrives as text.
template <typename Handler> class ExactNumbers {
public:
    using Ch = char;

    explicit ExactNumbers(Handler& handler)
        : handler_(handler)
    {
    }

    // A number too large for a double stopped the parse.
    bool NumberTooLarge() const { return tooLarge_; }

    bool Null() { return handler_.Null(); }
    bool Bool(bool b) { return handler_.Bool(b); }
    bool Int(int i) { return handler_.Int(i); }
    bool Uint(unsigned u) { return handler_.Uint(u); }
    bool Int64(std::int64_t i) { return handler_.Int64(i); }
    bool Uint64(std::uint64_t u) { return handler_.Uint64(u); }
    bool Double(double d) { return handler_.Double(d); }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy)
    {
        return handler_.String(text, length, copy);
    }
    bool StartObject() { return handler_.StartObject(); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy)
    {
        return handler_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return handler_.EndObject(members); }
    bool StartArray() { return handler_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return handler_.EndArray(elements); }

    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool /*copy*/)
    {
        const char* end = text + length;
        const bool whole = std::none_of(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; });
        if (whole && *text == '-') {
            std::int64_t value = 0;
            const auto [ptr, error] = std::from_chars(text, end, value);
            if (error == std::errc {} && ptr == end) {
                return handler_.Int64(value);
            }
        } else if (whole) {
            std::uint64_t value = 0;
            const auto [ptr, error] = std::from_chars(text, end, value);
            if (error == std::errc {} && ptr == end) {
                return handler_.Uint64(value);
            }
        }
        double value = 0.0;
        const auto [ptr, error] = std::from_chars(text, end, value);
        if (ptr != end) {
            return false;
        }
        if (error == std::errc::result_out_of_range) {
            // Too small for a double reads as zero, as RapidJSON reads it;
            // too large is refused.
            if (!BelowOne(text, end)) {
                tooLarge_ = true;
                return false;
            }
            value = *text == '-' ? -0.0 : 0.0;
        } else if (error != std::errc {}) {
            return false;
        }
        return handler_.Double(value);
    }

private:
    // Whether a number (JSON syntax) is smaller than 1 in magnitude: its first
    // significant digit lies right of the decimal point.
    static bool BelowOne(const char* text, const char* end)
    {
        const char* p = text + (*text == '-' ? 1 : 0);
        long long position = 0; // of the first significant digit: 1 is the ones
        bool found = false;
        bool fraction = false;
        long long leadingZeros = 0;
        long long wholeDigits = 0;
        for (; p != end && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                fraction = true;
            } else if (!found && *p == '0') {
                leadingZeros += fraction ? 1 : 0;
            } else {
                found = true;
                wholeDigits += fraction ? 0 : 1;
            }
        }
        if (!found) {
            return true;
        }
        position = wholeDigits > 0 ? wholeDigits : -leadingZeros;
        long long exponent = 0;
        if (p != end) {
            ++p;
            const bool negative = p != end && *p == '-';
            p += (p != end && (*p == '-' || *p == '+')) ? 1 : 0;
            const auto [ptr, error] = std::from_chars(p, end, exponent);
            if (error != std::errc {} || ptr != end) {
                return negative; // an exponent beyond any long long decides alone
            }
            exponent = negative ? -exponent : exponent;
        }
        return position + exponent <= 0;
    }

    Handler& handler_;
    bool tooLarge_ = false;
};

// What is wrong, and where, when a parse of `size` bytes stopped with `result`:
// "it ends too early; the file may have been cut short (at byte 12)",
// "Invalid value. (at byte 3)".
inline std::string DescribeError(const rapidjson::ParseResult& result, std::size_t size, bool numberTooLarge)
{
    const std::string at = " (at byte " + std::to_string(result.Offset()) + ")";
    if (numberTooLarge) {
        return "it holds a number too large to be read" + at;
    }
    if (result.Offset() >= size && result.Code() != rapidjson::kParseErrorDocumentEmpty) {
        return "it ends too early; the file may have been cut short" + at;
    }
    return rapidjson::GetParseError_En(result.Code()) + at;
}

// Parses `text` into `document`: iteratively (nesting costs no stack), every
// number exact, with `extraFlags` (rapidjson::kParseValidateEncodingFlag) on top.
// Returns an empty text when it worked, else DescribeError's sentence part.
template <unsigned extraFlags = 0> std::string Parse(rapidjson::Document& document, std::string_view text)
{
    constexpr unsigned flags
        = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | extraFlags;
    rapidjson::ParseResult result;
    bool tooLarge = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        ExactNumbers<rapidjson::Document> handler(target);
        rapidjson::Reader reader;
        result = reader.Parse<flags>(in, handler);
        tooLarge = handler.NumberTooLarge();
        return !result.IsError();
    };
    document.Populate(generate);
    return result.IsError() ? DescribeError(result, text.size(), tooLarge) : std::string();
}

} // namespace kit::json
