#include "app/services/UsageInfo.h"

#include "app/platform/PlatformUser.h"
#include "app/services/Md5.h"
#include "app/services/SystemInfo.h"
#include "app/services/UserDataFolder.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SByteReader.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <string>

namespace Qvk {

namespace {

constexpr const char* UsageFileName = "UsageData.dat";
constexpr uint32_t FormatMark = 1;

int64_t nowSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

void logError(const Orv::U8String& line) {
    Orv::SConsole::Get()->log(line, Orv::ELogType::Error);
}

bool fitsFile(const Orv::U8String& text) {
    return text.size() - 1 <= UsageInfo::MaxTextBytes;
}

bool refuseLongKey(const Orv::U8String& key) {
    if (fitsFile(key)) {
        return false;
    }
    logError(Orv::U8String::Format("UsageInfo: a key of %u bytes is too long to be stored", key.size() - 1));
    return true;
}

// A text field: its length (counting the terminating zero) and its bytes, taken up to the first zero.
bool readText(Orv::SByteReader& reader, Orv::U8String& text) {
    uint16_t length = 0;
    // Longer texts are never written: such a length is damage, and keeping the text would leave a record
    // that cannot be saved.
    if (!reader.readU16LE(length) || length > UsageInfo::MaxTextBytes + 1) {
        return false;
    }
    const uint8_t* bytes = reader.take(length);
    if (bytes == nullptr) {
        return false;
    }
    const std::string copy(reinterpret_cast<const char*>(bytes), length);
    text = Orv::U8String(copy.c_str());
    return true;
}

bool readI64(Orv::SByteReader& reader, int64_t& value) {
    uint32_t low = 0;
    uint32_t high = 0;
    if (!reader.readU32LE(low) || !reader.readU32LE(high)) {
        return false;
    }
    value = static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
    return true;
}

void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putU64(std::vector<uint8_t>& out, uint64_t value) {
    putU32(out, static_cast<uint32_t>(value));
    putU32(out, static_cast<uint32_t>(value >> 32));
}

// The length counts the terminating zero, which is written too.
void putText(std::vector<uint8_t>& out, const Orv::U8String& text) {
    putU16(out, static_cast<uint16_t>(text.size()));
    out.insert(out.end(), text.data(), text.data() + text.size());
}

} // namespace

UsageInfo::UsageInfo() = default;

Orv::U8String UsageInfo::getFilePath() const {
    return UserDataFolder::Join(m_dataFolder, UsageFileName);
}

void UsageInfo::load() {
    loadSeeded(std::random_device{}());
}

void UsageInfo::loadSeeded(uint32_t seed) {
    std::vector<uint8_t> content;
    const UserDataFolder::ReadResult read =
        UserDataFolder::ReadFile(m_dataFolder, UsageFileName, MaxFileBytes, content);
    switch (read) {
    case UserDataFolder::ReadResult::Missing:
        startNewRecord(seed);
        Orv::SConsole::Get()->log(Orv::U8String::Format("MachineGuid: %s", m_clientId.data()));
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("First launch Unixtime: %lld", static_cast<long long>(m_firstLaunchTime)));
        saveAtLoad();
        return;
    case UserDataFolder::ReadResult::NotRegularFile:
        leaveFileAlone(seed, "it is not a regular file", "不是普通文件");
        return;
    case UserDataFolder::ReadResult::TooLarge:
        leaveFileAlone(seed, "it is too large", "文件过大");
        return;
    case UserDataFolder::ReadResult::Failed:
        leaveFileAlone(seed, std::strerror(errno), "无法打开");
        return;
    case UserDataFolder::ReadResult::Ok:
        break;
    }

    m_launchCount = 0;
    m_firstLaunchTime = 0;
    m_clientId = Orv::U8String();
    bool damaged = readFrom(content.data(), content.size()) == ReadResult::Damaged;
    // Fields read whole may still hold what no program wrote: such a field is damage too.
    if (!m_clientId.empty() && !IsClientId(m_clientId)) {
        m_clientId = Orv::U8String();
        damaged = true;
    }
    if (m_launchCount > MaxLaunchCount(m_firstLaunchTime, nowSeconds())) {
        m_launchCount = 0;
        damaged = true;
    }
    if (damaged) {
        // What was read whole stays; the record is written whole again below.
        Orv::SConsole::Get()->log(
            Orv::U8String::Format("UsageInfo: \"%s\" is damaged, keeping what was readable", getFilePath().data()),
            Orv::ELogType::Warning);
        if (m_firstLaunchTime == 0) {
            m_firstLaunchTime = nowSeconds();
        }
        if (m_clientId.empty()) {
            m_clientId = MakeClientId(std::mt19937(seed)(), Orv::U8String(Platform::HostName().c_str()), GetCpuName());
        }
    }
    ++m_launchCount;
    saveAtLoad();
}

void UsageInfo::leaveFileAlone(uint32_t seed, const char* why, const char* userWhy) {
    // The file is there but cannot be read: neither a first launch (which would also put the default devices
    // over the user's preferences) nor a reason to write over it. A record for this run only.
    logError(
        Orv::U8String::Format("UsageInfo: \"%s\" is not read and will not be written: %s", getFilePath().data(), why));
    m_loadProblem = Orv::U8String::Format("使用记录文件 \"%s\" 无法读取（%s），本次使用默认记录，且不会覆盖该文件。",
                                          getFilePath().data(), userWhy);
    startNewRecord(seed);
    m_firstLaunch = false;
    m_firstWelcome = false;
    m_launchCount = 1;
    m_leaveFileAlone = true;
}

void UsageInfo::saveAtLoad() {
    Orv::SException error;
    if (m_dataFolder.empty() || write(&error)) {
        return;
    }
    // Not writable (a read-only file, a folder the user may not write): the user hears it once; later saves
    // still try, and the record in memory is written by the first that succeeds.
    logError(Orv::U8String::Format("UsageInfo::save() stream.open failed! %s", error.message()));
    m_loadProblem = Orv::U8String::Format("使用记录文件 \"%s\" 无法写入，本次的使用记录可能不会被保存。\n%s",
                                          getFilePath().data(), error.message());
}

bool UsageInfo::IsClientId(const Orv::U8String& text) {
    if (text.size() != 33) {
        return false;
    }
    for (const char* p = text.data(); *p != 0; ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p))) {
            return false;
        }
    }
    return true;
}

uint64_t UsageInfo::MaxLaunchCount(int64_t firstSeconds, int64_t nowSeconds) {
    // A launch takes longer than a second: a day holds fewer than 86400 of them. A first launch in the
    // future (a clock set back) still allows the first day's.
    const int64_t days = std::max<int64_t>(DaysBetween(firstSeconds, nowSeconds), 0);
    return static_cast<uint64_t>(days + 1) * 86400u;
}

void UsageInfo::startNewRecord(uint32_t seed) {
    m_firstLaunchTime = nowSeconds();
    m_firstWelcome = true;
    m_firstLaunch = true;
    m_launchCount = 0;
    m_tips.clear();
    m_readKeys.clear();
    std::mt19937 generator(seed);
    m_clientId = MakeClientId(generator(), Orv::U8String(Platform::HostName().c_str()), GetCpuName());
}

UsageInfo::ReadResult UsageInfo::readFrom(const uint8_t* data, size_t size) {
    m_tips.clear();
    m_readKeys.clear();
    Orv::SByteReader reader(data, size);

    uint32_t reserved = 0;
    uint32_t mark = 0;
    if (!reader.readU32LE(reserved) || !reader.readU32LE(mark)) {
        return ReadResult::Damaged;
    }
    if (mark < FormatMark) {
        m_firstWelcome = true;
    }
    uint32_t launchCount = 0;
    if (!reader.readU32LE(launchCount)) {
        return ReadResult::Damaged;
    }
    m_launchCount = launchCount;
    int64_t firstLaunch = 0;
    if (!readI64(reader, firstLaunch)) {
        return ReadResult::Damaged;
    }
    m_firstLaunchTime = firstLaunch;
    Orv::U8String clientId;
    if (!readText(reader, clientId)) {
        return ReadResult::Damaged;
    }
    m_clientId = clientId;

    // Each entry is kept only when it was read whole.
    uint16_t tipCount = 0;
    if (!reader.readU16LE(tipCount)) {
        return ReadResult::Damaged;
    }
    for (uint32_t i = 0; i < tipCount; ++i) {
        TipInfo tip;
        uint8_t disabled = 0;
        uint16_t extra = 0;
        if (!readText(reader, tip.key) || !reader.readU32LE(tip.showCount) || !reader.readU8(disabled) ||
            !reader.readU16LE(extra) || !reader.skip(extra)) {
            return ReadResult::Damaged;
        }
        tip.disabled = disabled != 0;
        m_tips.append(tip);
    }
    uint16_t keyCount = 0;
    if (!reader.readU16LE(keyCount)) {
        return ReadResult::Damaged;
    }
    for (uint32_t i = 0; i < keyCount; ++i) {
        Orv::U8String key;
        if (!readText(reader, key)) {
            return ReadResult::Damaged;
        }
        m_readKeys.append(key);
    }
    return ReadResult::Whole;
}

bool UsageInfo::writeTo(std::vector<uint8_t>& out) const {
    out.clear();
    // Lengths and counts are 16-bit: anything larger cannot be stored faithfully.
    if (!fitsFile(m_clientId) || m_tips.size() > 0xFFFF || m_readKeys.size() > 0xFFFF) {
        return false;
    }
    for (const TipInfo& tip : m_tips) {
        if (!fitsFile(tip.key)) {
            return false;
        }
    }
    for (const Orv::U8String& key : m_readKeys) {
        if (!fitsFile(key)) {
            return false;
        }
    }
    putU32(out, 0);
    putU32(out, FormatMark);
    putU32(out, m_launchCount);
    putU64(out, static_cast<uint64_t>(m_firstLaunchTime));
    putText(out, m_clientId);
    putU16(out, static_cast<uint16_t>(m_tips.size()));
    for (const TipInfo& tip : m_tips) {
        putText(out, tip.key);
        putU32(out, tip.showCount);
        out.push_back(tip.disabled ? 1 : 0);
        putU16(out, 0);
    }
    putU16(out, static_cast<uint16_t>(m_readKeys.size()));
    for (const Orv::U8String& key : m_readKeys) {
        putText(out, key);
    }
    return true;
}

bool UsageInfo::write(Orv::SException* error) const {
    std::vector<uint8_t> image;
    if (!writeTo(image)) {
        *error = Orv::SException(1, "a text is too long for the file");
        return false;
    }
    return UserDataFolder::WriteFile(m_dataFolder, UsageFileName, image.data(), image.size(), error);
}

bool UsageInfo::save() const {
    if (m_dataFolder.empty() || m_leaveFileAlone) {
        return false;
    }
    Orv::SException error;
    if (write(&error)) {
        return true;
    }
    logError(Orv::U8String::Format("UsageInfo::save() stream.open failed! %s", error.message()));
    return false;
}

void UsageInfo::markAsRead(const Orv::U8String& key) {
    if (refuseLongKey(key)) {
        return;
    }
    if (!isMarkedAsRead(key)) {
        m_readKeys.append(key);
    }
    save();
}

bool UsageInfo::isMarkedAsRead(const Orv::U8String& key) const {
    for (const Orv::U8String& read : m_readKeys) {
        if (read == key) {
            return true;
        }
    }
    return false;
}

void UsageInfo::increaseShowCount(const Orv::U8String& key) {
    for (TipInfo& tip : m_tips) {
        if (tip.key == key) {
            ++tip.showCount;
            save();
            return;
        }
    }
}

void UsageInfo::disableTip(const Orv::U8String& key) {
    if (refuseLongKey(key)) {
        return;
    }
    bool found = false;
    for (TipInfo& tip : m_tips) {
        if (tip.key == key) {
            tip.disabled = true;
            found = true;
            break;
        }
    }
    if (!found) {
        m_tips.append(TipInfo{key, 0, true});
    }
    save();
}

void UsageInfo::addTip(const Orv::U8String& key) {
    if (refuseLongKey(key) || findTip(key) != nullptr) {
        return;
    }
    m_tips.append(TipInfo{key, 0, false});
    save();
}

const UsageInfo::TipInfo* UsageInfo::findTip(const Orv::U8String& key) const {
    for (const TipInfo& tip : m_tips) {
        if (tip.key == key) {
            return &tip;
        }
    }
    return nullptr;
}

int32_t UsageInfo::getDaysSinceFirstLaunch() const {
    return DaysBetween(m_firstLaunchTime, nowSeconds());
}

int32_t UsageInfo::DaysBetween(int64_t firstSeconds, int64_t nowSeconds) {
    // In 64 bits, so times past 2038 count right; a difference beyond the 32-bit range of days cannot
    // happen for real clocks, but the result still stays inside it.
    const __int128 days = (static_cast<__int128>(nowSeconds) - firstSeconds) / 86400;
    if (days > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (days < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(days);
}

Orv::U8String UsageInfo::MakeClientId(uint32_t number, const Orv::U8String& hostName, const Orv::U8String& cpuName) {
    const Orv::U8String source = Orv::U8String::FromUInt32(number) + hostName + cpuName;
    // The digest covers the text's terminating zero byte as well.
    return Md5::ToHex(Md5::Of(source.data(), source.size()));
}

} // namespace Qvk
