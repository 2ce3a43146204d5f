#pragma once

namespace Qvk {

// Base of the results that commands hand back to their callers (nested ReturnValue classes of the
// commands). A result points at objects of the project and owns none of them.
class CommandReturnValueObj {
public:
    CommandReturnValueObj() = default;
    CommandReturnValueObj(const CommandReturnValueObj&) = default;
    CommandReturnValueObj& operator=(const CommandReturnValueObj&) = default;
    virtual ~CommandReturnValueObj() = default;
};

} // namespace Qvk
