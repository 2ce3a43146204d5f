#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orv {
class SException;
}

namespace Qvk {

// How the program is used on this computer: client id, first launch, launch count, the notices seen or
// switched off and the badges opened. Kept in "UsageData.dat" in the per-user data folder and saved after
// every change. UI thread only.
class UsageInfo {
public:
    struct TipInfo {
        Orv::U8String key;      // the notice's hash
        uint32_t showCount = 0; // times shown
        bool disabled = false;  // the user asked not to see it again
    };

    // The longest key or client id the file can hold, in bytes without the terminating zero.
    static constexpr uint32_t MaxTextBytes = 32766;

    // How a file image read.
    enum class ReadResult {
        Whole,   // every field was there
        Damaged, // cut short or malformed: the fields before the damage were kept
    };

    UsageInfo();

    // The folder holding UsageData.dat (no trailing "/"); empty turns persistence off.
    void setDataFolder(const Orv::U8String& folder) { m_dataFolder = folder; }
    const Orv::U8String& getDataFolder() const { return m_dataFolder; }
    Orv::U8String getFilePath() const; // empty when there is no data folder

    // The largest UsageData.dat that is read (a real one holds a few kilobytes).
    static constexpr uint64_t MaxFileBytes = 16u << 20;

    // Reads the record and counts this launch, or starts a new record when there is no file (first launch,
    // with a new client id from a random seed); then saves it. A client id that is not 32 hexadecimal digits
    // or a launch count beyond what the days since the first launch allow is damage: the other fields stay
    // and the id is made anew (the count starts again). A file that cannot be read (not allowed, a folder,
    // pipe or oversized file in the record's place) is neither read nor written over: the run keeps a record
    // of its own (not a first launch) and getLoadProblem() says why. A record read but not writable is used,
    // with a message as well.
    void load();
    // As load, with the client id's random number drawn from an MT19937 seeded with `seed`.
    void loadSeeded(uint32_t seed);
    // Writes the whole record, replacing the file; a failure is logged. True when the file was written.
    // Writes nothing after load() left the file alone.
    bool save() const;
    // The user's message when load() could not read the file (which it then leaves alone) or write it; empty
    // otherwise.
    const Orv::U8String& getLoadProblem() const { return m_loadProblem; }

    // Appends the badge key unless present (exact comparison), then saves. A key too long for the file is
    // refused with a log line.
    void markAsRead(const Orv::U8String& key);
    bool isMarkedAsRead(const Orv::U8String& key) const;
    // Adds one to the notice's show count and saves; nothing (and no write) for an unknown key.
    void increaseShowCount(const Orv::U8String& key);
    // Marks the notice disabled, adding its entry when missing, then saves.
    void disableTip(const Orv::U8String& key);
    // Appends an entry (show count 0, not disabled) when the key has none, then saves.
    void addTip(const Orv::U8String& key);
    // The entry of the notice, or null.
    const TipInfo* findTip(const Orv::U8String& key) const;

    // Whole days from the first launch to now, truncated toward zero.
    int32_t getDaysSinceFirstLaunch() const;
    // Whole days from `firstSeconds` to `nowSeconds` (seconds since 1970), truncated toward zero; clamped
    // to the 32-bit range.
    static int32_t DaysBetween(int64_t firstSeconds, int64_t nowSeconds);

    bool isFirstWelcome() const { return m_firstWelcome; }
    void setFirstWelcome(bool firstWelcome) { m_firstWelcome = firstWelcome; }
    bool isFirstLaunch() const { return m_firstLaunch; }
    void setFirstLaunch(bool firstLaunch) { m_firstLaunch = firstLaunch; }
    uint32_t getLaunchCount() const { return m_launchCount; }
    int64_t getFirstLaunchTime() const { return m_firstLaunchTime; } // seconds since 1970 UTC
    const Orv::SArray<TipInfo>& getTips() const { return m_tips; }
    const Orv::SArray<Orv::U8String>& getReadKeys() const { return m_readKeys; }
    const Orv::U8String& getClientId() const { return m_clientId; }

    // File image. readFrom replaces the lists and fields it reads (the launch count as stored, not counted);
    // the flags only when the mark asks for the first welcome.
    ReadResult readFrom(const uint8_t* data, size_t size);
    // False (nothing written) when a text is too long for the file.
    bool writeTo(std::vector<uint8_t>& out) const;

    // The client id: MD5 of the number in decimal, the host name, the CPU brand and one zero byte, as 32
    // lowercase hexadecimal digits.
    static Orv::U8String MakeClientId(uint32_t number, const Orv::U8String& hostName, const Orv::U8String& cpuName);
    // 32 hexadecimal digits.
    static bool IsClientId(const Orv::U8String& text);
    // The most launches the time from `firstSeconds` to `nowSeconds` allows.
    static uint64_t MaxLaunchCount(int64_t firstSeconds, int64_t nowSeconds);

private:
    void startNewRecord(uint32_t seed);
    void leaveFileAlone(uint32_t seed, const char* why, const char* userWhy);
    // The save that follows load(): a failure is also told to the user (getLoadProblem).
    void saveAtLoad();
    bool write(Orv::SException* error) const;

    bool m_firstWelcome = false;
    bool m_firstLaunch = false;
    uint32_t m_launchCount = 0;
    int64_t m_firstLaunchTime = 0;
    Orv::SArray<TipInfo> m_tips;
    Orv::SArray<Orv::U8String> m_readKeys;
    Orv::U8String m_clientId;
    Orv::U8String m_dataFolder;
    bool m_leaveFileAlone = false; // load could not read or write the file: it stays as it is
    Orv::U8String m_loadProblem;
};

} // namespace Qvk
