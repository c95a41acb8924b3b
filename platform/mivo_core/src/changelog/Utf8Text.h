#pragma once

#include <string>

// Text the changelog hands on is well-formed UTF-8, so that a saved changelog can
// always be opened again.
namespace CL::detail {

// `text` unchanged when it is well-formed UTF-8; otherwise with every ill-formed
// sequence (a stray byte, an encoded surrogate such as an unpaired "\udc00"
// escape yields, an overlong form) replaced by U+FFFD.
std::string ValidUtf8(std::string text);

} // namespace CL::detail
