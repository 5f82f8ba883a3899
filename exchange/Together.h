// Two jobs at once, on the two threads most machines have to spare: kvl loads the source and
// the destination file side by side.
#pragma once

#include <functional>

namespace verbalis
{

// Runs first on a second thread and second on this one, and returns when both have ended. When
// either throws, what first threw is thrown, else what second threw: the error a run one after
// the other would have stopped at. Without a second thread the two run one after the other.
void runTogether(const std::function<void()> &first, const std::function<void()> &second);

} // namespace verbalis
