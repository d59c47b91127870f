#pragma once

#include "platform/base/Exception.h"

// A toolkit operation used in a state that does not allow it (a visible form made modal).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
