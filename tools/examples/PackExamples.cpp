// Packs the example projects into the examples package the program ships. Run by the build:
//
//     qvk_pack_examples <folder> <package>
//
// reads "<folder>/examples.list" (lines of a name, a tab and the display text) and "<folder>/<name>.qvp" for
// each line, and writes the package, scrambled with the key set at build time.

#include "app/services/ExamplesPackage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvk_pack_examples <folder> <package>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream list(folder + "/examples.list", std::ios::binary);
    if (!list) {
        std::fprintf(stderr, "qvk_pack_examples: cannot read %s/examples.list\n", folder.c_str());
        return 1;
    }
    std::vector<Qvk::ExamplesPackage::Entry> entries;
    for (std::string line; std::getline(list, line);) {
        if (line.empty()) {
            continue;
        }
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            std::fprintf(stderr, "qvk_pack_examples: line without a tab: %s\n", line.c_str());
            return 1;
        }
        Qvk::ExamplesPackage::Entry entry;
        entry.name = line.substr(0, tab);
        entry.displayText = line.substr(tab + 1);
        if (!ReadFile(folder + "/" + entry.name + ".qvp", entry.data)) {
            std::fprintf(stderr, "qvk_pack_examples: cannot read %s/%s.qvp\n", folder.c_str(), entry.name.c_str());
            return 1;
        }
        entries.push_back(std::move(entry));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Qvk::ExamplesPackage::Write(entries, bytes, &error)) {
        std::fprintf(stderr, "qvk_pack_examples: %s\n", error.c_str());
        return 1;
    }
    // Written beside the package and renamed, so that an interrupted build leaves no half package.
    const std::string package = argv[2];
    const std::string temporary = package + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), package.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "qvk_pack_examples: cannot write %s\n", package.c_str());
        return 1;
    }
    return 0;
}
