#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <memory>

namespace Orv {
class SReadStream;
}

namespace Qvk {

class ExampleProjectReader;

// Lists the examples package (see ExamplesPackage.h for its layout) and unscrambles its entries. The file
// stays open while the reader lives. The list is bounded by the file: an entry whose texts or data run past
// the end stops the listing (the entries before it stay); an entry without display text is skipped with a
// log line, since its data cannot be unscrambled. UI thread.
class ExampleProjectsPkgReader {
public:
    // One listed example.
    struct File {
        Orv::U8String name;        // file name without extension
        Orv::U8String displayText; // shown in the examples window; the scrambling salt
        uint32_t dataOffset = 0;   // bytes from the start of the package
        uint32_t dataSize = 0;     // bytes
    };

    // The package the program ships, relative to the program's folder.
    static constexpr const char* DefaultPath = "resources/examples.pkg";

    // Opens the package at `path` (UTF-8). A package that cannot be opened lists nothing.
    explicit ExampleProjectsPkgReader(const Orv::U8String& path);
    // Reads the package from `stream` (null lists nothing).
    explicit ExampleProjectsPkgReader(std::unique_ptr<Orv::SReadStream> stream);
    ~ExampleProjectsPkgReader();
    ExampleProjectsPkgReader(const ExampleProjectsPkgReader&) = delete;
    ExampleProjectsPkgReader& operator=(const ExampleProjectsPkgReader&) = delete;

    const Orv::SArray<File>& getFiles() const { return m_files; }
    // The listed entry of that name, or null.
    const File* findFile(const Orv::U8String& name) const;
    // A new reader of the entry's unscrambled project file; null when its bytes cannot be read whole (the
    // package changed or shrank since it was listed) or its display text is empty.
    std::unique_ptr<ExampleProjectReader> openFile(const File& file);

private:
    void readList();

    std::unique_ptr<Orv::SReadStream> m_stream;
    Orv::SArray<File> m_files;
};

} // namespace Qvk
