#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Qvk {

// The open and save file dialogs: zenity's file selection, or kdialog's where zenity is missing, started
// with posix_spawn and an argument vector (never through a shell). Paths and texts are UTF-8. GUI thread:
// the call returns when the dialog closes, calling `whileWaiting` about every 16 ms meanwhile so that the
// program keeps painting.
namespace FileDialog {

// One choice of a filter: a description and the patterns it lets through ("*.qvp", "*.mid;*.midi").
struct Filter {
    std::string description;
    std::string pattern;
};

struct Request {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::vector<Filter> filters;  // the first one is selected
    std::string defaultExtension; // save: added to a chosen name without one ("qvp", no dot)
    std::string defaultName;      // save: the file name offered first (in `folder` unless absolute)
    std::string folder;           // where the dialog opens; see StartFolder
};

struct Result {
    enum class Outcome {
        Chosen,      // `path` holds the file
        Cancelled,   // the user closed the dialog without a choice, or it failed
        Unavailable, // neither zenity nor kdialog can be started (or there is no display)
    };
    Outcome outcome = Outcome::Cancelled;
    std::string path;
};

// Filters from "description|pattern|" pairs, each ended by "|" (a last pair may lack its final "|"); a
// description without a pattern is dropped.
std::vector<Filter> ParseFilter(const std::string& pairs);

// The argument vectors the dialogs are started with (the program's path first).
std::vector<std::string> ZenityArguments(const std::string& zenity, const Request& request);
std::vector<std::string> KdialogArguments(const std::string& kdialog, const Request& request);

// The folder a dialog opens in: `request.folder` when it names an existing folder (the open project's),
// else the folder of the last file chosen in a dialog of this run, else the home folder; "" when none of
// them exists. Run opens the dialog there.
std::string StartFolder(const Request& request);

// `path` with ".<defaultExtension>" added when its file name has no extension (and the request has one).
std::string WithDefaultExtension(const std::string& path, const Request& request);

// Shows the dialog (in StartFolder) and waits for it; a chosen file's folder becomes the last folder.
// `whileWaiting` may be empty.
Result Run(const Request& request, const std::function<void()>& whileWaiting);

// While one lives, the program's windows take no keyboard, mouse or dropped-file input (they still paint):
// the input of a modal dialog's owner. Nests.
class InputBlock {
public:
    InputBlock();
    ~InputBlock();
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;
};

} // namespace FileDialog

} // namespace Qvk
