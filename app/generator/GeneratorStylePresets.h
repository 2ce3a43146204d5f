#pragma once

#include "orvcore/string/U8String.h"

#include <string>
#include <vector>

namespace Orv {
class SDynamicObject;
class SJson;
} // namespace Orv

namespace Qvk {

class GeneratorProgram;

// Named drawing-style presets: one JSON file a preset in the data folder's GeneratorStylePresets, holding the
// style's class ("class"), the fields that differ from their defaults, and the instrument class the preset
// was saved for ("instrument"). GUI thread only.
namespace GeneratorStylePresets {

// The preset folder below the per-user data folder `dataFolder`; "" when that is "".
std::string Folder(const std::string& dataFolder);
// The folder of the running application's data folder ("" without an application or data folder).
std::string Folder();

// Whether `name` can name a preset file: not empty, no "/" or "\", no "..", no control characters, and
// no dot or blank (ASCII or Unicode space) at either end.
bool IsValidName(const Orv::U8String& name);
// The file of preset `name` in `folder`, or "" when the name is not valid or the file would not lie
// directly in the folder.
std::string PathOf(const std::string& folder, const Orv::U8String& name);

// Whether a parsed preset is one for a project of instrument class `instrumentClass` whose program style
// is of class `styleClass`: both keys are there and name exactly these classes.
bool Matches(const Orv::SJson& root, const char* instrumentClass, const char* styleClass);
// The preset files of `folder` that match, in the order the folder lists them. Unreadable, oversized,
// unparsable and unmatched files are left out without a word.
std::vector<std::string> List(const std::string& folder, const char* instrumentClass, const char* styleClass);

enum class SaveResult { Saved, InvalidName, WriteFailed };
// Writes `style`'s changed fields with "class" and "instrument" as preset `name` in `folder`, replacing a
// preset of that name whole (a failed write keeps the old file).
SaveResult Save(const std::string& folder, const Orv::U8String& name, Orv::SDynamicObject& style,
                const char* instrumentClass);
// Resets the program's style to its defaults, then sets the fields the preset at `path` names (values held
// to their ranges by the style). False, with a log line and the style unchanged, when the file cannot be read
// or parsed.
bool Load(const std::string& path, GeneratorProgram& program);

// Preset files larger than this are not read.
constexpr size_t MaxFileSize = 1 << 20;

} // namespace GeneratorStylePresets

} // namespace Qvk
