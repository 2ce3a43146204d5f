// A second shared library with its own reflected classes, loaded at run time by the orvcore tests to
// check that records registered by one library are created and deleted from another.

#include "orvcore/reflect/SReflect.h"

namespace ReflectPlugin {

int g_liveGadgets = 0;

enum class EPluginMode : int8_t { Quiet = 0, Loud = 1 };

class PluginGadget : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(PluginGadget);

public:
    PluginGadget() { ++g_liveGadgets; }
    ~PluginGadget() override { --g_liveGadgets; }

    float m_Volume = 0.5f;
    EPluginMode m_Mode = EPluginMode::Loud;
};

ORV_REFLECT_CLASS(PluginGadget, Orv::SDynamicObject, "display-name=Gadget")
ORV_REFLECT_FIELDS(PluginGadget) {
    ORV_FIELD(m_Volume, 0, "minimum-value=0, maximum-value=1");
    ORV_FIELD(m_Mode, 0, nullptr, "mode");
}

ORV_REFLECT_ENUM(EPluginMode, {EPluginMode::Quiet, "Quiet"}, {EPluginMode::Loud, "Loud"});

} // namespace ReflectPlugin

// Number of PluginGadget objects alive, for the tests.
extern "C" int ReflectPluginLiveGadgets() {
    return ReflectPlugin::g_liveGadgets;
}
