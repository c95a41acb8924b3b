#pragma once

#include <QByteArray>

#include <string>

// Content of a small show as the test web service serves it.
namespace networking_test {

inline constexpr const char* kShowId = "spring-show";
inline constexpr const char* kToken = "tk-5f1d0c9e-never-print-me";

// A show.json of one song naming the show kShowId and the base address.
QByteArray ShowJson(const std::string& baseAddress);
// `size` bytes of a fixed pattern.
QByteArray Pattern(int size);
QByteArray Sha256Hex(const QByteArray& content);

} // namespace networking_test
