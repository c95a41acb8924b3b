#pragma once

#include <QByteArray>

#include <string>

namespace mivo::networking {

// The message of a service's error answer ({"message": "..."}); empty when it
// sent none. Outside text as it came.
std::string ServiceMessage(const QByteArray& body);

// Outside text as one plain line a window can show whole: line breaks and
// other control or format characters (a right-to-left override) become
// spaces, runs of spaces one, and a long text is cut with an ellipsis.
std::string PlainLine(const std::string& text);

} // namespace mivo::networking
