// The device thread must not allocate: a heap lock or a page fault there is an audible drop-out. These
// tests count every allocation the calling thread makes while it runs the player's audio tick.

#include "qvkeditor/effect/Effect_Chorus.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/player/ProductAudioRender.h"

#include "EditorTestFixture.h"
#include "MidiIoTestSupport.h"
#include "PlayerTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <vector>

// AddressSanitizer and ThreadSanitizer bring their own allocator, which must not be replaced (the runtime
// allocates before this program's code may run); they report allocations through hooks instead.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QVK_ALLOCATION_TEST_SANITIZER 1
#endif
#endif
#if (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)) && !defined(QVK_ALLOCATION_TEST_SANITIZER)
#define QVK_ALLOCATION_TEST_SANITIZER 1
#endif

#if defined(QVK_ALLOCATION_TEST_SANITIZER)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// g++ ships no header for it; its sanitizer runtime has the function all the same.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif
#endif

namespace {

// Only the thread that switched counting on is counted; constant-initialised, so reading it allocates nothing.
constinit thread_local bool t_counting = false;
std::atomic<long> g_allocations{0};

void NoteAllocation() {
    if (t_counting) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace

#if defined(QVK_ALLOCATION_TEST_SANITIZER)

// The sanitizer's allocator calls these for malloc, new and everything built on them.
namespace {

void OnMalloc(const volatile void*, size_t) {
    NoteAllocation();
}

void OnFree(const volatile void*) {}

const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

} // namespace

#else

// Without the sanitizer this program's malloc takes the place of the C library's for every shared library
// (operator new calls it too) and forwards to the C library's own entry points.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
    NoteAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    NoteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    NoteAllocation();
    return __libc_realloc(block, size);
}
}

namespace {
const int g_hooksInstalled = 1;
} // namespace

#endif

namespace {

using namespace Qvk;
using namespace EditorTesting;

// Counts the allocations the calling thread makes between construction and count().
class AllocationScope {
public:
    AllocationScope() {
        g_allocations = 0;
        t_counting = true;
    }
    ~AllocationScope() { t_counting = false; }
    long count() const { return g_allocations.load(); }
};

// A project that exercises the whole device-thread path: two channels voiced by the General MIDI bank,
// each with every kind of effect, effects on the main channel too, sustained and plucked notes that start
// and end in every buffer, a tempo change, the metronome and a loop.
class PlayerAllocationTest : public EditorFixture {
protected:
    void SetUp() override {
        ASSERT_NE(g_hooksInstalled, 0) << "the allocation hooks could not be installed";
        EditorFixture::SetUp();
        SoundFont* const font = MidiIoTesting::GmBank("AllocationBank");
        if (font == nullptr) {
            GTEST_SKIP() << MidiIoTesting::DebianGmBank << " (Debian package timgm6mb-soundfont) is not installed";
        }
        for (const int program : {0, 10}) {
            Channel* const channel = newChannel();
            ASSERT_NE(channel, nullptr);
            channel->setTimbre(Timbre("AllocationBank", MidiIoTesting::PresetIndex(*font, 0, program)));
            AddEveryEffect(*channel);
            Track* const track = newTrack();
            ASSERT_NE(track, nullptr);
            track->setChannelID(channel->getId());
            // A note every 6 ticks (about 1400 frames at 120 BPM and PPQ 96), some plucked (length 0).
            std::vector<Track::RawNoteData> notes;
            for (uint32_t i = 0; i < 40; ++i) {
                const uint32_t length = i % 5 == 0 ? 0 : 5 + i % 30;
                notes.push_back(Raw(i * 6, length, static_cast<uint8_t>(48 + (i * 7) % 36), 0.8f));
            }
            Orv::SArray<Track::RawNoteData> data;
            for (const Track::RawNoteData& note : notes) {
                data.append(note);
            }
            editor.executeCommand(CMD_NewNote(track, data), false);
        }
        AddEveryEffect(*project->getMainChannel());
        auto* const tempo = new Project::BPMAndTimeSignatureMarker();
        tempo->setTick(150);
        tempo->setBpm(150.0f);
        project->addTimeMaker(tempo);
        project->reorder();
    }

    static void AddEveryEffect(Channel& channel) {
        channel.addEffect(new Effect_Equalizer(), -1);
        channel.addEffect(new Effect_Compressor(), -1);
        channel.addEffect(new Effect_Chorus(), -1);
        channel.addEffect(new Effect_Reverb(), -1);
        channel.addEffect(new Effect_Limiter(), -1);
    }

    // Runs the audio tick for `buffers` device buffers of `frames` frames; returns the allocations made.
    long countTicks(Player& player, unsigned int frames, int buffers) {
        std::vector<float> buffer(static_cast<size_t>(frames) * 2);
        auto* const bytes = reinterpret_cast<uint8_t*>(buffer.data());
        const auto byteCount = static_cast<unsigned int>(buffer.size() * sizeof(float));
        const AllocationScope scope;
        for (int i = 0; i < buffers; ++i) {
            player.audioTick(bytes, byteCount);
        }
        return scope.count();
    }
};

TEST_F(PlayerAllocationTest, CountingSeesAllocationsOfThisThreadOnly) {
    // The counter itself must work, or the tests below would pass for nothing.
    long counted = 0;
    {
        const AllocationScope scope;
        std::vector<int>* volatile values = new std::vector<int>(100);
        void* volatile block = std::malloc(64);
        std::free(block);
        delete values;
        counted = scope.count();
    }
    EXPECT_GE(counted, 3);
}

TEST_F(PlayerAllocationTest, AudioTickAllocatesNothingOnceWarm) {
    Player* const player = editor.getPlayer();
    PlayerTestAccess::SetDeviceOpened(*player, true); // the notes reach the synthesizers
    player->setMetronomeEnabled(true);

    struct Case {
        const char* name;
        unsigned int frames; // per device buffer
        bool loop;
        bool record;
        bool crank;
    };
    const Case cases[] = {
        {"64-frame buffers", 64, false, false, false},
        {"1024-frame buffers, looping", 1024, true, false, false},
        {"count-in and recording", 256, false, true, false},
        {"crank mode, odd buffers of 100 frames", 100, false, false, true},
    };
    // A second and a half of audio: every note of the project starts and ends, clicks come and go.
    const auto playPass = [&](const Case& c) {
        player->stop();
        player->setTick(0);
        player->setLoopEnabled(c.loop);
        player->setLoopArea(c.loop ? 48 : 0, c.loop ? 192 : 0);
        player->setRecordEnabled(c.record);
        player->play();
        if (c.crank) {
            player->setCrankMode(true);
            player->setCrankDelta(2.0f);
        }
        // The first buffer after play may still size scratch storage.
        countTicks(*player, c.frames, 1);
        return countTicks(*player, c.frames, static_cast<int>(3 * 44100 / 2 / c.frames));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(playPass(c), 0);
        EXPECT_TRUE(player->getTick() > 0 || player->getReadyBearCount() > 0);
    }
    player->stop();
    player->setRecordEnabled(false);

    // Live keys arrive between buffers; the buffers that follow still allocate nothing.
    Channel* const channel = project->getFirstChannel();
    player->play();
    countTicks(*player, 64, 1);
    for (int key = 40; key < 100; key += 3) {
        player->pressKey(channel, MidiKey(static_cast<uint8_t>(key)), 0.7f, false);
        EXPECT_EQ(countTicks(*player, 64, 4), 0) << "key " << key;
        player->releaseKey(channel, MidiKey(static_cast<uint8_t>(key)), false, false);
    }
    player->stop();
}

TEST_F(PlayerAllocationTest, OfflineRenderAllocatesNothingAfterItsFirstBlock) {
    std::vector<float> out(2 * 4096, 0.0f);
    ProductAudioRender render(&editor);
    render.clear();
    render.render(out.data(), 4096);
    long counted = 0;
    {
        const AllocationScope scope;
        for (int i = 0; i < 20; ++i) {
            render.render(out.data(), 4096);
        }
        counted = scope.count();
    }
    EXPECT_EQ(counted, 0);
}

} // namespace
