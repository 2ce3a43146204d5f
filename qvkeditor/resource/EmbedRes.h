#pragma once

namespace Orv {
class SImage;
}

namespace Qvk {

// The four pictures that the engine library carries inside itself, decoded once per process into
// ready-to-draw images. Users read the members directly after Get.
class EmbedRes {
public:
    // The single instance, made by the first call on any thread, destroyed at process exit.
    static EmbedRes* Get();

    // Decodes the four pictures; every member is non-null afterwards (an undecodable picture gives an
    // empty image).
    EmbedRes();
    EmbedRes(const EmbedRes&) = delete;
    EmbedRes& operator=(const EmbedRes&) = delete;
    virtual ~EmbedRes();

    // Destroys the four images and sets the members to null. The program calls it while shutting down,
    // before the renderer that owns the textures goes away.
    void preFree();

    Orv::SImage* stripLogoImage = nullptr;    // faint mark repeated along every paper strip (owned)
    Orv::SImage* panelImage = nullptr;        // MIDI editing panel background below display scale 1.25 (owned)
    Orv::SImage* panelImageHighDpi = nullptr; // the same at display scale 1.25 or more (owned)
    Orv::SImage* logoImage = nullptr;         // about and splash window picture (owned)
};

} // namespace Qvk
