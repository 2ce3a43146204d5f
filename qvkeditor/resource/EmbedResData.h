#pragma once

// The pictures carried inside the engine library, each a PNG file scrambled byte by byte with Key
// (byte i XOR Key[i % KeySize]). The build generates EmbedResData.cpp from the PNG files in resources/embedded/
// (make_images.py --data).
namespace Qvk::EmbedResData {

inline constexpr unsigned KeySize = 43;
extern const unsigned char Key[KeySize];

inline constexpr unsigned StripLogoSize = 46739;
inline constexpr unsigned PanelSize = 26346;
inline constexpr unsigned PanelHighDpiSize = 35557;
inline constexpr unsigned LogoSize = 41580;

extern const unsigned char StripLogo[StripLogoSize];
extern const unsigned char Panel[PanelSize];
extern const unsigned char PanelHighDpi[PanelHighDpiSize];
extern const unsigned char Logo[LogoSize];

} // namespace Qvk::EmbedResData
