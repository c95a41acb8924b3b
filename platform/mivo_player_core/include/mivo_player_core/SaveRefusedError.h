#pragma once

#include <kit/Exceptions.h>

// A save that would hide a version of the team's: a version above the one in
// use could not be read (Interface::SaveChangelog). The message is a sentence
// that names that version and where the session's edits were kept.
class SaveRefusedError : public kit::RuntimeError {
public:
    explicit SaveRefusedError(const std::string& message);
    ~SaveRefusedError() override;
};
