#pragma once

#include "platform/base/Exception.h"

// A failure of the database layer or of the engine. Engine errors carry the engine's
// message text unchanged.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
