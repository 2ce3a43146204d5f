/*
 * The user's preferences: the constructor fills the key bindings from a built-in table and the
 * file path is derived from the data folder; load and loadFromText leave the fields as they are,
 * save returns false and toText gives an empty text.
 */
#include "app/shell/UserConfig.h"

namespace Qvk {

UserConfig::UserConfig() : virtualMidiKeys(MakeDefaultVirtualMidiKeys()) {}

Orv::U8String UserConfig::getFilePath() const {
    // An empty folder gives an empty path, so nothing ever points at "/Config.json" at the root.
    if (m_dataFolder.empty()) {
        return Orv::U8String();
    }
    return m_dataFolder + Orv::U8String("/Config.json");
}

void UserConfig::load() {}

void UserConfig::loadFromText(const Orv::U8String&) {}

bool UserConfig::save() const {
    return false;
}

Orv::U8String UserConfig::toText() const {
    return Orv::U8String();
}

// Builds the list in table order, one entry per row; C5 to E5 are each listed twice, once from
// each row group, so two computer keys play each of them.
Orv::SArray<UserConfig::VirtualMidiKey> UserConfig::MakeDefaultVirtualMidiKeys() {
    // Bottom letter row and home row from C4, then top letter row and digit row from C5.
    static const struct {
        int32_t vk;
        const char* note;
    } bindings[] = {
        {90, "C4"},  {83, "#C4"}, {88, "D4"},  {68, "#D4"},  {67, "E4"},  {86, "F4"},  {71, "#F4"}, {66, "G4"},
        {72, "#G4"}, {78, "A4"},  {74, "#A4"}, {77, "B4"},   {188, "C5"}, {76, "#C5"}, {190, "D5"}, {186, "#D5"},
        {191, "E5"}, {81, "C5"},  {50, "#C5"}, {87, "D5"},   {51, "#D5"}, {69, "E5"},  {82, "F5"},  {53, "#F5"},
        {84, "G5"},  {54, "#G5"}, {89, "A5"},  {55, "#A5"},  {85, "B5"},  {73, "C6"},  {57, "#C6"}, {79, "D6"},
        {48, "#D6"}, {80, "E6"},  {219, "F6"}, {187, "#F6"}, {221, "G6"},
    };
    Orv::SArray<VirtualMidiKey> keys;
    for (const auto& binding : bindings) {
        keys.append(VirtualMidiKey{binding.vk, MidiKey(Orv::U8String(binding.note))});
    }
    return keys;
}

Orv::SArray<UserConfig::VirtualMidiKey> UserConfig::ParseVirtualMidiKeys(const Orv::U8String&) {
    return {};
}

Orv::U8String UserConfig::FormatVirtualMidiKeys(const Orv::SArray<VirtualMidiKey>&) {
    return Orv::U8String();
}

} // namespace Qvk
