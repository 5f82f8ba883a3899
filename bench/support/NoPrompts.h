// The document's prompts for a benchmark that only edits: no question is ever asked.
#pragma once

#include "document/Document.h"

#include <chrono>
#include <optional>
#include <string>

namespace verbalis::bench
{

class NoPrompts : public DocumentPrompts
{
public:
    bool askSaveChanges() override { return false; }
    bool askSaveLossy(std::size_t, int) override { return false; }
    std::optional<std::string> chooseDestinationFile(const std::string &) override { return {}; }
    std::optional<std::string> chooseSaveAsFile(const std::string &) override { return {}; }
    bool askRestoreRecovery(std::chrono::system_clock::time_point) override { return false; }
    void reportRecoveryProblem(const std::string &, RecoveryFileStatus) override {}
};

} // namespace verbalis::bench
