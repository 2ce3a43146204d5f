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
    // As Parse, except that a fault in the characters (a text or number cut short, a stray byte) keeps the
    // members before it too: they are built as from the text ending there. True only for a whole document:
    // every character read, no syntax fault and the outermost bracket closed; otherwise the first fault goes
    // into `error` (code 11 for a document that ends before its closing bracket).
    static bool ParseKeepingPrefix(SJson** root, const U8String& text, SException* error);

    // Delivers a reader failure: into `error` when given, else as an Error line of the log. Returns false.
    static bool Report(SException* error, short code, const U8String& message);
};

} // namespace Orv
