#pragma once

#include <mivo_core/cmn/MIVOVersion.h>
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
    // No connection to the service was made (refused, no such host, nothing
    // reached it): the way to it, the computer's network say, may be to blame.
    // Not for a service that took the request and then said nothing.
    static bool Unreached(const mivo::networking::RequestResultBase& result);
    // The service answered with an HTTP status (an error one, where the
    // request failed).
    static bool Answered(const mivo::networking::RequestResultBase& result);

    // Why a link the service gave for a file is not followed: it leads to
    // another host, climbs with "..", or leaves the service's address. Empty
    // when it is a path below the address `base`.
    // Why a version of the service is not downloaded where this computer holds
    // that version otherwise (in the file `localFile`): a clause, for a
    // sentence of the caller's.
    static std::string KeptVersion(const cmn::MIVOVersion& version, const std::string& localFile);

    static std::string LinkProblem(const std::string& base, const std::string& link);
};

} // namespace mivo::qt
