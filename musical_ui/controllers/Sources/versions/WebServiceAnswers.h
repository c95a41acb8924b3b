#pragma once

#include <mivo_networking_http/networking/RequestResult.h>

#include <string>

namespace mivo::qt {

// How the windows say what the web service answered, and which of its links
// the program follows.
class WebServiceAnswers {
public:
    // Why a request failed, as a sentence: what the service answered (with its
    // own message, made one plain line, where it sent one) or why no answer
    // came.
    static std::string FailureText(const mivo::networking::RequestResultBase& result);

    // Why a link the service gave for a file is not followed: it leads to
    // another host, climbs with "..", or leaves the service's address. Empty
    // when it is a path below the address `base`.
    static std::string LinkProblem(const std::string& base, const std::string& link);
};

} // namespace mivo::qt
