#pragma once

#include "orvcore/string/U8String.h"

namespace Orv {

class SException;
class SJson;

// Entry point of the JSON reader.
class SJsonParser {
public:
    SJsonParser() = delete;

    // Parses `text` into *root, an existing node supplied by the caller (it is renamed "root" and gets the
    // document's members as children; it is never replaced). Returns false on the first syntax fault, whose
    // code and message go into `error`, or to the log as an Error line when `error` is null. Nodes built
    // before the fault stay in the tree. Empty or blank text succeeds and adds nothing.
    static bool Parse(SJson** root, const U8String& text, SException* error);

    // Delivers a reader failure: into `error` when given, else as an Error line of the log. Returns false.
    static bool Report(SException* error, short code, const U8String& message);
};

} // namespace Orv
