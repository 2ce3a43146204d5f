#pragma once

namespace Orv {

// Base of classes whose instances have an identity (records, registries, loggers): not copyable.
class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    virtual ~NonCopyable() = default;
};

} // namespace Orv
