// The error of a change that lost a conflict with another program's change of the same memory
// (a deadlock, a serialization failure): the store has rolled back the transaction it was in, so
// that the same transaction run again from the start may work.
#pragma once

#include "document/Error.h"

namespace verbalis
{

class MemoryConflict : public Error
{
public:
    using Error::Error;
};

} // namespace verbalis
