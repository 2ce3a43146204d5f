/*
 * Usage data for the per-user data folder: the file path is derived from the folder, while the
 * loading, saving, tip, read-mark and day-count members keep no data and answer with empty, zero,
 * null, false or Damaged.
 */
#include "app/shell/UsageInfo.h"

namespace Qvk {

UsageInfo::UsageInfo() = default;

Orv::U8String UsageInfo::getFilePath() const {
    // An empty folder gives an empty path rather than "/UsageData.dat" at the root.
    if (m_dataFolder.empty()) {
        return Orv::U8String();
    }
    return m_dataFolder + Orv::U8String("/UsageData.dat");
}

void UsageInfo::load() {}

void UsageInfo::loadSeeded(uint32_t) {}

bool UsageInfo::save() const {
    return false;
}

void UsageInfo::markAsRead(const Orv::U8String&) {}

bool UsageInfo::isMarkedAsRead(const Orv::U8String&) const {
    return false;
}

void UsageInfo::increaseShowCount(const Orv::U8String&) {}

void UsageInfo::disableTip(const Orv::U8String&) {}

void UsageInfo::addTip(const Orv::U8String&) {}

const UsageInfo::TipInfo* UsageInfo::findTip(const Orv::U8String&) const {
    return nullptr;
}

int32_t UsageInfo::getDaysSinceFirstLaunch() const {
    return 0;
}

int32_t UsageInfo::DaysBetween(int64_t, int64_t) {
    return 0;
}

UsageInfo::ReadResult UsageInfo::readFrom(const uint8_t*, size_t) {
    return ReadResult::Damaged;
}

bool UsageInfo::writeTo(std::vector<uint8_t>&) const {
    return false;
}

Orv::U8String UsageInfo::MakeClientId(uint32_t, const Orv::U8String&, const Orv::U8String&) {
    return Orv::U8String();
}

void UsageInfo::startNewRecord(uint32_t) {}

} // namespace Qvk
