// The error of a memory that another program holds locked for longer than a store waits: nothing
// is broken, and the same call may work once the other program is done.
#pragma once

#include "document/Error.h"

namespace verbalis
{

class MemoryBusy : public Error
{
public:
    using Error::Error;

    // What the status bar leads with.
    static constexpr const char *Reason = "locked by another program";
};

} // namespace verbalis
