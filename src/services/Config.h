#pragma once
// Configuration compiled into the game: its identity and the service settings in force.
namespace quorvale {

struct Config {
    // The game's own application package identifier.
    static constexpr const char* Package = "com.morbrant.Quorvale";
    // Seconds after start-up, and after an interstitial closes, before the next one may show. The
    // key names the remote setting that could override it; nothing reads a remote source.
    static constexpr const char* Interstitial_Cooldown_Key = "interstitial_cooldown";
    static constexpr float Interstitial_Cooldown_Default_Value = 40.0f;
    // The privacy-policy page the title's privacy button opens.
    static constexpr const char* PRIVACY_URL = "https://morbrant.example/quorvale/privacy";
};

}  // namespace quorvale
