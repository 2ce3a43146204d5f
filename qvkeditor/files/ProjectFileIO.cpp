// Conversion between the project model and the records of the binary project file: what is saved, and how
// files of older program versions are upgraded while loading.
#include "orvcore/json/SJson.h"
#include "orvcore/json/SJsonObject.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/generator/DrawingGenerator.h"
#include "qvkeditor/generator/GeneratorProgram.h"
#include "qvkeditor/generator/GeneratorStyle.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/GeneralInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_15Note.h"
#include "qvkeditor/instrument/Instrument_Preset_PaperStripMusicBox_30Note.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/synth/SoundFontManager.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Qvk {

namespace {

constexpr char Banner[] = " [ **** This file created by Quavertonwick - quavertonwick.example **** ] ";

constexpr char UpgradeNotice[] = "您打开的为3.0.0版本的工程文件\n3.1."
                                 "0版本后，由于进行了移调预览功能强化，\n为了更合理，已经对30音以及15音纸带音乐盒的原调"
                                 "音域进行了下调八度的优化，因此已经对所有音符也进行了下调八度的兼容处理！（听起来不会"
                                 "有变化，请放心）\n但是如果您的工程中"
                                 "存在位于域外的过低音符，可能会被裁剪，注意检查！\n重新保存后，该提示会消失。";

constexpr uint32_t DefaultTempo = 500000; // 120 BPM
constexpr int16_t DefaultPPQ = 96;
constexpr int32_t DefaultScale = 100000;
// The tempo scale a project may hold: 0.00001x to 100x (the menus offer 0.5x to 2x). Larger factors only come
// from damaged files, and a tempo times such a factor no longer fits the texts that show it.
constexpr int32_t LargestScale = 100 * DefaultScale;
constexpr int16_t LargestNoteType = 64;

// BPM of a stored tempo (microseconds per quarter note), in single precision as the project keeps it.
float bpmOfTempo(uint32_t microseconds) {
    return 60000000.0f / static_cast<float>(microseconds);
}

// Tempo in microseconds per quarter note from a BPM, rounded to the nearest microsecond; tempos too slow for
// the field are stored as its largest value (`largest`: the header's field is unsigned, the markers' is read as
// signed); a BPM of 0 or below has no tempo and gives 0, which loading refuses.
uint32_t roundedTempo(double bpm, uint32_t largest) {
    const double microseconds = 60.0 / bpm * 1000000.0;
    if (!(microseconds >= 0.0)) {
        return 0;
    }
    if (microseconds >= static_cast<double>(largest)) {
        return largest;
    }
    return static_cast<uint32_t>(microseconds + 0.5);
}

// The stored tempo for a BPM. Loading turns it back into a single-precision BPM, so the tempo chosen is one that
// the next save gives again: an unchanged project saves to the same bytes. Below about 7 BPM a float BPM cannot
// tell neighbouring tempos apart, and the rounded tempo is moved to the one its own BPM leads back to.
uint32_t tempoOfBpm(double bpm, uint32_t largest) {
    uint32_t tempo = roundedTempo(bpm, largest);
    for (int step = 0; step < 16 && tempo != 0; ++step) {
        const uint32_t again = roundedTempo(static_cast<double>(bpmOfTempo(tempo)), largest);
        if (again == tempo) {
            break;
        }
        tempo = again;
    }
    return tempo;
}

// value x factor truncated into an integer field, saturating at the field's limits. A product that misses the
// next integer only by float error (the value was loaded from that integer) still counts as that integer.
template <typename T> T scaledTruncated(float value, float factor) {
    const float scaled = value * factor;
    if (scaled != scaled) {
        return 0;
    }
    const double nudged = static_cast<double>(scaled) + (scaled < 0.0f ? -0.01 : 0.01); // truncation is toward 0
    if (nudged <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    if (nudged >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(nudged);
}

int16_t thousandths(float value) {
    return scaledTruncated<int16_t>(value, 1000.0f);
}

uint8_t velocityByte(float velocity) {
    return scaledTruncated<uint8_t>(velocity, 255.0f);
}

void addText(QvpProjectFile::MetaDataList& list, const char* key, const Orv::U8String& text, bool terminator) {
    const int length = static_cast<int>(text.size()) - (terminator ? 0 : 1);
    list.append(QvpProjectFile::MetaData());
    QvpProjectFile::MetaData& entry = list[static_cast<unsigned>(list.size() - 1)];
    entry.key = key;
    if (length > 0) {
        entry.data = static_cast<uint8_t*>(Orv::SMemory::Malloc(static_cast<size_t>(length)));
        if (entry.data == nullptr) {
            __builtin_trap(); // out of memory
        }
        Orv::SMemory::Memcpy(entry.data, text.data(), static_cast<size_t>(length));
        entry.length = length;
    }
}

// Compact JSON text of an object's fields (all of them, or only those that differ from the defaults).
Orv::U8String serializeObject(Orv::SDynamicObject* object, bool onlyModified) {
    Orv::SJson* tree = object->serialize(onlyModified);
    if (tree == nullptr) {
        return Orv::U8String();
    }
    Orv::U8String text = tree->stringify(false, false, 0);
    tree->destroyTree();
    return text;
}

bool hasFields(const Orv::SDynamicObject* object) {
    return object != nullptr && object->getClass() != nullptr && object->getClass()->getFields().size() > 0;
}

// The metadata's bytes as text, ending at the stored length or the first zero byte.
Orv::U8String metadataText(const void* data, int length) {
    if (data == nullptr || length <= 0) {
        return Orv::U8String();
    }
    const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(length));
    return Orv::U8String(bytes.c_str());
}

// Applies a JSON text of metadata `key` to `object`, when the entry is there.
template <typename List> void applyJson(const List& owner, const char* key, Orv::SDynamicObject* object) {
    int length = 0;
    const void* data = owner.getMetadata(key, length);
    if (data == nullptr || object == nullptr) {
        return;
    }
    Orv::SJson* tree = Orv::SJson::CreateFromString(metadataText(data, length), nullptr);
    if (tree != nullptr) {
        object->unserialize(tree);
        tree->destroyTree();
    }
}

const uint8_t* metadataBytes(const QvpProjectFile::Channel& record, const char* key, int minimum, int& length) {
    length = 0;
    const void* data = record.getMetadata(key, length);
    if (data == nullptr || length < minimum) {
        return nullptr;
    }
    return static_cast<const uint8_t*>(data);
}

void notice(Orv::SArray<Orv::U8String>* notices, const Orv::U8String& text) {
    if (notices != nullptr) {
        notices->append(text);
    }
}

// The valid note value nearest to `type`: 1 to 64, and no finer than one tick at the given PPQ.
int16_t nearestNoteType(int16_t type, int16_t ppq) {
    const int finest = ppq * 4 < LargestNoteType ? ppq * 4 : LargestNoteType;
    if (type < 1) {
        return 1;
    }
    return type > finest ? static_cast<int16_t>(finest) : type;
}

void saveEffects(const Channel& channel, QvpProjectFile::Channel& record) {
    for (Effect* effect : channel.getEffects()) {
        if (effect == nullptr) {
            continue;
        }
        QvpProjectFile::Channel::Effect saved;
        saved.className = effect->getClass()->getName();
        saved.enabled = effect->isEnabled();
        saved.mix = effect->getMix();
        Orv::SJsonObject* parameters = Orv::SJsonObject::Create("root");
        effect->saveParameters(parameters);
        saved.parameters = parameters->stringify(false, false, 0);
        parameters->destroyTree();
        record.effects.append(saved);
    }
}

void loadEffects(Channel& channel, const QvpProjectFile::Channel& record, bool mainChannel) {
    for (const QvpProjectFile::Channel::Effect& saved : record.effects) {
        Orv::SClass* effectClass = Orv::SClassFactory::GetClass(saved.className.data());
        if (effectClass == nullptr || !effectClass->isDescendantOf(Effect::StaticClass())) {
            if (mainChannel) {
                Orv::SConsole::Get()->log(Orv::U8String::Format("effect: %s load failed!", saved.className.data()),
                                          Orv::ELogType::Error);
            }
            continue;
        }
        Orv::SDynamicObject* object = effectClass->newInstance();
        auto* effect = dynamic_cast<Effect*>(object);
        if (effect == nullptr) {
            if (object != nullptr) {
                object->destroy();
            }
            continue;
        }
        effect->setMix(saved.mix);
        effect->setEnabled(saved.enabled);
        Orv::SJson* parameters = Orv::SJson::CreateFromString(saved.parameters, nullptr);
        if (parameters != nullptr) {
            effect->loadParameters(parameters);
            parameters->destroyTree();
        }
        channel.addEffect(effect, -1);
    }
}

// Format version 0 kept a reverb's settings in the channel metadata.
void loadOldReverb(Channel& channel, const QvpProjectFile::Channel& record) {
    int length = 0;
    if (metadataBytes(record, "effect.reverb.mix", 2, length) == nullptr) {
        return;
    }
    auto* reverb = dynamic_cast<Effect_Reverb*>(Effect_Reverb::StaticClass()->newInstance());
    if (reverb == nullptr) {
        return;
    }
    auto value = [&](const char* key, float& out) {
        const uint8_t* bytes = metadataBytes(record, key, 2, length);
        if (bytes == nullptr) {
            return false;
        }
        out = static_cast<float>(static_cast<int16_t>(bytes[0] | (bytes[1] << 8))) / 1000.0f;
        return true;
    };
    float setting = 0.0f;
    if (value("effect.reverb.mix", setting)) {
        reverb->setEffectMix(setting);
    }
    if (value("effect.reverb.room", setting)) {
        reverb->setRoomSize(setting);
    }
    if (value("effect.reverb.damping", setting)) {
        reverb->setDamping(setting);
    }
    if (value("effect.reverb.width", setting)) {
        reverb->setWidth(setting);
    }
    channel.addEffect(reverb, -1);
}

int clampKey(int key) {
    return key < 0 ? 0 : (key > 127 ? 127 : key);
}

// The keys a channel plays, from its "rg" metadata: (key, value) pairs since format 2, a list of keys before.
void loadChannelRange(Channel& channel, const uint8_t* bytes, int length, int16_t formatVersion, bool octaveUpgrade,
                      const FixedInstrument* fixed) {
    const int keyShift = octaveUpgrade ? -12 : 0;
    int8_t range[128] = {};
    if (formatVersion >= 2) {
        // (key, value) pairs; a key past the 128 MIDI keys is not one of ours.
        for (int at = 0; at + 1 < length; at += 2) {
            if (bytes[at] < 128) {
                range[bytes[at]] = static_cast<int8_t>(bytes[at + 1]);
            }
        }
    } else {
        for (int at = 0; at < length; ++at) {
            if (octaveUpgrade) {
                range[clampKey(bytes[at] + keyShift)] = 1;
            } else if (bytes[at] < 128) {
                range[bytes[at]] = 1;
            }
        }
        // An old channel that inherited a fixed instrument's range but listed keys of its own keeps
        // only the keys both have, as a range of its own.
        if (channel.isInheritRange() && fixed != nullptr) {
            bool lacksKey = false;
            for (int key = 0; key < 128; ++key) {
                lacksKey = lacksKey || (fixed->getRange().get(key) >= 1 && range[key] == 0);
            }
            if (lacksKey) {
                channel.setInheritRange(false);
                for (int key = 0; key < 128; ++key) {
                    if (!(fixed->getRange().get(key) >= 1 && range[key] >= 1)) {
                        range[key] = 0;
                    }
                }
                Orv::SConsole::Get()->log(
                    "Old channel inherited custom ranges have been converted to new channel non-inherited "
                    "ranges!",
                    Orv::ELogType::Info);
            }
        }
    }
    channel.setRange(range);
}

// One channel's own settings from its record (the channel is already the project's). `fixed` is the
// project's instrument when it has a fixed range; an unknown sound font is reported in `errors`.
void loadChannelSettings(Channel& channel, const QvpProjectFile::Channel& record, int16_t formatVersion,
                         bool octaveUpgrade, const FixedInstrument* fixed, Orv::SArray<Orv::U8String>* errors) {
    channel.setName(record.name);
    channel.setMute(record.mute != 0);
    channel.setSolo(record.solo != 0);
    channel.setTimbre(Timbre(record.timbreSoundFont, record.timbrePreset));
    channel.setVolume(static_cast<float>(record.volume) / 1000.0f, true);
    channel.setPan(static_cast<float>(record.pan) / 1000.0f);
    if (errors != nullptr && !record.timbreSoundFont.empty() &&
        !SoundFontManager::Get()->getSoundFont(record.timbreSoundFont.data())) {
        errors->append(Orv::U8String("音色：\"") + record.timbreSoundFont + Orv::U8String("\" 丢失！"));
    }

    int length = 0;
    const uint8_t* bytes = nullptr;
    if ((bytes = metadataBytes(record, "pg", 1, length)) != nullptr) {
        channel.setParticipateGenerate(bytes[0] != 0);
    }
    if ((bytes = metadataBytes(record, "tp", 4, length)) != nullptr) {
        const auto transpose =
            static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                 (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
        channel.setTranspose(static_cast<int16_t>(transpose));
    }
    // A trigger mode this program does not know leaves the channel inheriting the instrument's.
    if ((bytes = metadataBytes(record, "ntm", 1, length)) != nullptr && bytes[0] <= 2) {
        channel.setNoteTriggerMode(static_cast<ENoteTriggerMode>(bytes[0]));
    }
    if ((bytes = metadataBytes(record, "ir", 1, length)) != nullptr) {
        channel.setInheritRange(bytes[0] != 0);
    }
    if ((bytes = metadataBytes(record, "rg", 0, length)) != nullptr) {
        loadChannelRange(channel, bytes, length, formatVersion, octaveUpgrade, fixed);
    }
    loadEffects(channel, record, false);
    if (formatVersion == 0) {
        loadOldReverb(channel, record);
    }
}

} // namespace

// The file records are filled from the project; the modified flag is not touched here, because the project is
// only saved once the file has been written (ProjectFileSaver clears the flag then).
void Project::writeProjectFile(QvpProjectFile* file, bool autosave) {
    (void)autosave;
    if (file == nullptr) {
        return;
    }
    QvpProjectFile::Header& header = file->header;
    header.formatVersion = 2;
    header.minimumVersion[0] = 3;
    header.minimumVersion[1] = 1;
    header.minimumVersion[2] = 2;
    header.tempo = tempoOfBpm(static_cast<double>(m_bpm), UINT32_MAX);
    header.ppq = m_ppq;
    header.scale = m_scale;
    header.beatsPerBar = m_beatsPerBar;
    header.stepsPerBar = static_cast<int16_t>(m_stepsPerBar);
    if (m_instrument != nullptr && m_instrument->getClass() != nullptr) {
        header.instrumentClass = m_instrument->getClass()->getName();
    }

    header.addMetadata("note", static_cast<int>(sizeof Banner - 1), Banner);
    const uint8_t showInfo = m_showInfoOnOpening ? 1 : 0;
    header.addMetadata("sio", 1, &showInfo);

    Orv::U8String ignored;
    for (unsigned i = 0; i < static_cast<unsigned>(m_ignoreIssues.size()); ++i) {
        if (i > 0) {
            ignored += '/';
        }
        ignored += m_ignoreIssues[i];
    }
    addText(file->metadata, "ignore_issues", ignored, false);

    if (m_instrument != nullptr) {
        if (!m_instrument->isPreset()) {
            addText(file->metadata, "instrument_cfg", serializeObject(m_instrument, false), true);
        }
        DrawingGenerator* generator = m_instrument->getDrawingGenerator();
        if (generator != nullptr) {
            const int index = generator->getCurrentProgramIndex();
            const Orv::SArray<GeneratorProgram*>& programs = generator->getPrograms();
            GeneratorProgram* program = index >= 0 && index < programs.size() ? programs[index] : nullptr;
            if (hasFields(program)) {
                addText(file->metadata, "dgprogram_cfg", serializeObject(program, true), true);
                if (hasFields(program->getStyle())) {
                    addText(file->metadata, "dgstyle_cfg", serializeObject(program->getStyle(), true), true);
                }
            }
        }
    }

    if (!m_title.empty()) {
        addText(header.metadata, "ti", m_title, true);
    }
    if (!m_subtitle.empty()) {
        addText(header.metadata, "sti", m_subtitle, true);
    }
    if (!m_comments.empty()) {
        addText(header.metadata, "cmt", m_comments, true);
    }

    for (const auto& [id, marker] : m_timeMarkers) {
        (void)id;
        if (const auto* tempo = dynamic_cast<const BPMAndTimeSignatureMarker*>(marker)) {
            auto* record = new QvpProjectFile::BPMAndTimeSignatureMarker();
            record->tick = static_cast<int32_t>(tempo->getTick());
            record->hasBpm = tempo->hasBpm() ? 1 : 0;
            record->tempo = tempoOfBpm(static_cast<double>(tempo->getBpm()), INT32_MAX);
            record->hasTimeSignature = tempo->hasTimeSignature() ? 1 : 0;
            record->beatsPerBar = tempo->getBeatsPerBar();
            record->stepsPerBar = static_cast<int16_t>(tempo->getStepsPerBar());
            file->timemarkers.append(record);
        } else if (const auto* comment = dynamic_cast<const CommentMarker*>(marker)) {
            auto* record = new QvpProjectFile::CommentMarker();
            record->tick = static_cast<int32_t>(comment->getTick());
            record->text = comment->getText();
            file->timemarkers.append(record);
        } else if (dynamic_cast<const EndMarker*>(marker) != nullptr) {
            auto* record = new QvpProjectFile::EndMarker();
            record->tick = static_cast<int32_t>(marker->getTick());
            file->timemarkers.append(record);
        }
    }

    for (const auto& [id, track] : m_tracks) {
        (void)id;
        auto* record = new QvpProjectFile::Track();
        record->name = track->getName();
        record->channelId = track->getChannelID();
        record->arrangeId = track->getArrangeId();
        record->colorId = track->getColorId();
        record->mute = track->isMute() ? 1 : 0;
        for (Track::Event* event : track->getEvents()) {
            const auto* note = dynamic_cast<const Track::NoteEvent*>(event);
            if (note == nullptr) {
                continue;
            }
            auto* saved = new QvpProjectFile::Track::NoteEvent();
            saved->tick = static_cast<int32_t>(note->getTick());
            saved->key = note->getKey().number();
            saved->length = note->getLength();
            saved->velocity = velocityByte(note->getVelocity());
            record->addEvent(saved);
        }
        file->tracks.append(record);
    }

    auto* main = new QvpProjectFile::Channel();
    main->id = 0;
    main->volume = thousandths(m_mainChannel->getVolume());
    main->pan = thousandths(m_mainChannel->getPan());
    main->solo = m_mainChannel->isSolo() ? 1 : 0;
    main->mute = m_mainChannel->isMute() ? 1 : 0;
    saveEffects(*m_mainChannel, *main);
    file->channels.append(main);

    for (const auto& [id, channel] : m_channels) {
        auto* record = new QvpProjectFile::Channel();
        record->id = id;
        record->name = channel->getName();
        record->volume = thousandths(channel->getVolume());
        record->pan = thousandths(channel->getPan());
        record->solo = channel->isSolo() ? 1 : 0;
        record->mute = channel->isMute() ? 1 : 0;
        record->timbreSoundFont = channel->getTimbre().getName();
        record->timbrePreset = channel->getTimbre().getPresetIndex();
        const uint8_t generate = channel->isParticipateGenerate() ? 1 : 0;
        record->addMetadata("pg", 1, &generate);
        const auto transpose = static_cast<uint32_t>(static_cast<int32_t>(channel->getTranspose()));
        const uint8_t transposeBytes[4] = {static_cast<uint8_t>(transpose), static_cast<uint8_t>(transpose >> 8),
                                           static_cast<uint8_t>(transpose >> 16),
                                           static_cast<uint8_t>(transpose >> 24)};
        record->addMetadata("tp", 4, transposeBytes);
        const auto triggerMode = static_cast<uint8_t>(channel->getNoteTriggerMode());
        record->addMetadata("ntm", 1, &triggerMode);
        const uint8_t inherit = channel->isInheritRange() ? 1 : 0;
        record->addMetadata("ir", 1, &inherit);
        uint8_t pairs[256];
        int pairBytes = 0;
        const int8_t* range = channel->getRange();
        for (int key = 0; key < 128; ++key) {
            if (range[key] != 0) {
                pairs[pairBytes++] = static_cast<uint8_t>(key);
                pairs[pairBytes++] = static_cast<uint8_t>(range[key]);
            }
        }
        record->addMetadata("rg", pairBytes, pairs);
        saveEffects(*channel, *record);
        file->channels.append(record);
    }
}

void Project::loadFromProjectFile(QvpProjectFile* file, Orv::SArray<Orv::U8String>* errors,
                                  Orv::SArray<Orv::U8String>* notices) {
    if (file == nullptr) {
        return;
    }
    loadMusicalSettings(*file, notices);
    loadInstrument(*file);
    loadMetadata(*file);
    loadMarkers(*file, notices);

    // Files of format 0 wrote the paper-strip boxes an octave higher than they are now.
    const int16_t formatVersion = file->header.formatVersion;
    const bool octaveUpgrade =
        formatVersion == 0 && m_instrument != nullptr &&
        (m_instrument->getClass() == Instrument_Preset_PaperStripMusicBox_30Note::StaticClass() ||
         m_instrument->getClass() == Instrument_Preset_PaperStripMusicBox_15Note::StaticClass());
    loadChannels(*file, octaveUpgrade, errors);
    loadTracks(*file, octaveUpgrade ? -12 : 0, notices);
    if (octaveUpgrade) {
        notice(notices, UpgradeNotice);
    }

    if (formatVersion == 0) {
        auto* limiter = dynamic_cast<Effect*>(Effect_Limiter::StaticClass()->newInstance());
        if (limiter != nullptr) {
            m_mainChannel->addEffect(limiter, -1);
        }
    }

    reorder();
    clearModified();
}

// The tempo, resolution, time signature and scale.
void Project::loadMusicalSettings(const QvpProjectFile& file, Orv::SArray<Orv::U8String>* notices) {
    const QvpProjectFile::Header& header = file.header;
    // Values that would divide by zero (or run time backwards) in the player and the views
    // are replaced by the nearest valid ones, and the user is told.
    if (header.tempo == 0) {
        m_bpm = bpmOfTempo(DefaultTempo);
        notice(notices, "The file's tempo is 0, which cannot be played; 120 BPM is used instead.");
    } else {
        m_bpm = bpmOfTempo(header.tempo);
    }
    if (header.ppq < 1) {
        m_ppq = DefaultPPQ;
        notice(notices, Orv::U8String::Format("The file's resolution of %d ticks per quarter note is invalid; %d is "
                                              "used instead.",
                                              header.ppq, DefaultPPQ));
    } else {
        m_ppq = header.ppq;
    }
    if (header.beatsPerBar < 1) {
        m_beatsPerBar = 1;
        notice(notices, Orv::U8String::Format("The file's time signature has %d beats per bar; 1 is used instead.",
                                              header.beatsPerBar));
    } else {
        m_beatsPerBar = header.beatsPerBar;
    }
    const int16_t noteType = nearestNoteType(header.stepsPerBar, m_ppq);
    if (noteType != header.stepsPerBar) {
        notice(notices, Orv::U8String::Format("The file's time signature counts in 1/%d notes, which is invalid; "
                                              "1/%d is used instead.",
                                              header.stepsPerBar, noteType));
    }
    m_stepsPerBar = static_cast<ENoteType>(noteType);
    if (header.scale < 1 || header.scale > LargestScale) {
        m_scale = DefaultScale;
        notice(notices,
               Orv::U8String::Format("The file's tempo scale of %d is invalid; 1.0 is used instead.", header.scale));
    } else {
        m_scale = header.scale;
    }
}

void Project::loadInstrument(const QvpProjectFile& file) {
    const QvpProjectFile::Header& header = file.header;
    Orv::SClass* instrumentClass = Orv::SClassFactory::GetClass(header.instrumentClass.data());
    if (header.formatVersion < 2 && instrumentClass == Instrument::StaticClass()) {
        instrumentClass = GeneralInstrument::StaticClass();
    }
    if (instrumentClass != nullptr && instrumentClass->isDescendantOf(Instrument::StaticClass())) {
        Orv::SDynamicObject* object = instrumentClass->newInstance();
        auto* instrument = dynamic_cast<Instrument*>(object);
        if (instrument != nullptr) {
            setInstrument(instrument);
            if (!instrument->isPreset()) {
                applyJson(file, "instrument_cfg", instrument);
            }
            DrawingGenerator* generator = instrument->getDrawingGenerator();
            if (generator != nullptr) {
                generator->setProgram(header.generatorProgramIndex);
                GeneratorProgram* program = generator->getCurrentProgram();
                if (program != nullptr) {
                    applyJson(file, "dgprogram_cfg", program);
                    applyJson(file, "dgstyle_cfg", program->getStyle());
                }
            }
        } else if (object != nullptr) {
            object->destroy();
        }
    }
}

void Project::loadMetadata(const QvpProjectFile& file) {
    const QvpProjectFile::Header& header = file.header;
    int length = 0;
    const void* data = header.getMetadata("sio", length);
    if (data != nullptr && length >= 1) {
        m_showInfoOnOpening = *static_cast<const uint8_t*>(data) != 0;
    }
    if ((data = header.getMetadata("ti", length)) != nullptr) {
        m_title = metadataText(data, length);
    }
    if ((data = header.getMetadata("sti", length)) != nullptr) {
        m_subtitle = metadataText(data, length);
    }
    if ((data = header.getMetadata("cmt", length)) != nullptr) {
        m_comments = metadataText(data, length);
    }
    length = 0;
    data = file.getMetadata("ignore_issues", length);
    Orv::SArray<Orv::U8String> ignored;
    metadataText(data, length).split(ignored, "/");
    for (const Orv::U8String& issue : ignored) {
        addIgnoreIssue(issue);
    }
}

void Project::loadMarkers(const QvpProjectFile& file, Orv::SArray<Orv::U8String>* notices) {
    for (const QvpProjectFile::Timemarker* record : file.timemarkers) {
        if (const auto* tempo = dynamic_cast<const QvpProjectFile::BPMAndTimeSignatureMarker*>(record)) {
            auto* marker = new BPMAndTimeSignatureMarker();
            marker->setTick(static_cast<uint32_t>(tempo->tick));
            RawBPMAndTimeSignatureMarkerData values;
            values.hasBpm = tempo->hasBpm != 0;
            // Invalid values are replaced whether the marker uses them or not (the user may switch them on
            // later); the user hears of them only where the marker uses them.
            auto microseconds = static_cast<int32_t>(tempo->tempo);
            if (microseconds < 1) {
                if (values.hasBpm) {
                    notice(notices, Orv::U8String::Format("The tempo marker at tick %d has the invalid tempo %d; "
                                                          "120 BPM is used instead.",
                                                          tempo->tick, microseconds));
                }
                microseconds = static_cast<int32_t>(DefaultTempo);
            }
            values.bpm = bpmOfTempo(static_cast<uint32_t>(microseconds));
            values.hasTimeSignature = tempo->hasTimeSignature != 0;
            values.beatsPerBar = tempo->beatsPerBar < 1 ? 1 : tempo->beatsPerBar;
            const int16_t markerType = nearestNoteType(tempo->stepsPerBar, m_ppq);
            if (values.hasTimeSignature &&
                (values.beatsPerBar != tempo->beatsPerBar || markerType != tempo->stepsPerBar)) {
                notice(notices, Orv::U8String::Format("The time signature %d/%d of the marker at tick %d is invalid; "
                                                      "%d/%d is used instead.",
                                                      tempo->beatsPerBar, tempo->stepsPerBar, tempo->tick,
                                                      values.beatsPerBar, markerType));
            }
            values.stepsPerBar = static_cast<ENoteType>(markerType);
            marker->setData(values);
            addTimeMaker(marker);
        } else if (const auto* comment = dynamic_cast<const QvpProjectFile::CommentMarker*>(record)) {
            auto* marker = new CommentMarker();
            marker->setTick(static_cast<uint32_t>(comment->tick));
            marker->setText(comment->text);
            addTimeMaker(marker);
        } else if (dynamic_cast<const QvpProjectFile::EndMarker*>(record) != nullptr) {
            auto* marker = new EndMarker();
            marker->setTick(static_cast<uint32_t>(record->tick));
            addTimeMaker(marker);
        }
    }
}

void Project::loadChannels(const QvpProjectFile& file, bool octaveUpgrade, Orv::SArray<Orv::U8String>* errors) {
    // In files of format 1 and later the first record is the main channel. The channels come before the
    // tracks so that the note checks that adding a channel runs have no notes to go through yet.
    const int16_t formatVersion = file.header.formatVersion;
    const FixedInstrument* fixed = dynamic_cast<const FixedInstrument*>(m_instrument);
    for (unsigned index = 0; index < static_cast<unsigned>(file.channels.size()); ++index) {
        const QvpProjectFile::Channel& record = *file.channels[index];
        if (index == 0 && formatVersion >= 1) {
            m_mainChannel->setMute(record.mute != 0);
            m_mainChannel->setSolo(record.solo != 0);
            m_mainChannel->setPan(static_cast<float>(record.pan) / 1000.0f);
            m_mainChannel->setVolume(static_cast<float>(record.volume) / 1000.0f, true);
            loadEffects(*m_mainChannel, record, true);
            continue;
        }
        auto* channel = new Channel();
        if (addChannel(channel, record.id) == AutoId) {
            delete channel;
            if (errors != nullptr) {
                errors->append(Orv::U8String::Format("通道：%d 添加失败！", static_cast<int>(record.id)));
            }
            continue;
        }
        loadChannelSettings(*channel, record, formatVersion, octaveUpgrade, fixed, errors);
    }
}

void Project::loadTracks(const QvpProjectFile& file, int keyShift, Orv::SArray<Orv::U8String>* notices) {
    // Each track is filled before it joins the project, all its notes at once; the notes are checked
    // once, by the final reorder.
    bool keysClamped = false;
    std::vector<Track::Event*> notes;
    for (const QvpProjectFile::Track* record : file.tracks) {
        auto track = std::make_unique<Track>();
        track->setName(record->name);
        track->setColorId(static_cast<uint8_t>(record->colorId));
        track->setArrangeId(record->arrangeId);
        track->setChannelID(record->channelId);
        track->setMute(record->mute != 0);
        notes.clear();
        notes.reserve(static_cast<size_t>(record->events.size()));
        for (const QvpProjectFile::Track::Event* event : record->events) {
            const auto* saved = dynamic_cast<const QvpProjectFile::Track::NoteEvent*>(event);
            if (saved == nullptr) {
                continue;
            }
            int key = saved->key + keyShift;
            if (key > 127) {
                keysClamped = true;
            }
            key = clampKey(key);
            const auto noteLength = static_cast<int32_t>(saved->length);
            auto* note = new Track::NoteEvent(static_cast<uint32_t>(key), saved->tick < 0 ? 0 : saved->tick,
                                              noteLength < 0 ? 0u : static_cast<uint32_t>(noteLength));
            note->setVelocity(static_cast<float>(saved->velocity) / 255.0f);
            notes.push_back(note);
        }
        track->adoptEvents(notes);
        if (insertTrack(track.get(), AutoId) != AutoId) {
            track.release(); // the project's now
        }
    }
    if (keysClamped) {
        notice(notices, "Some notes of the file lie above the highest MIDI key (127) and were moved down to it.");
    }
}

} // namespace Qvk
