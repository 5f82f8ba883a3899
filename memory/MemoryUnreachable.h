// The error of a memory on a server that cannot be reached: the server is away (not running,
// the network down, the connection lost), not broken, so the same call may work later.
#pragma once

#include "document/Error.h"

namespace verbalis
{

// Its text starts "Team memory not reachable".
class MemoryUnreachable : public Error
{
public:
    using Error::Error;
};

} // namespace verbalis
