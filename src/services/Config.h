#pragma once
// Configuration compiled into the game: its identity, the ad identifiers and the service settings
// in force. The remote-setting keys name settings a remote source could override; nothing reads
// one, so the defaults are always in force.
namespace quorvale {

struct Config {
    // The game's own application package identifier.
    static constexpr const char* Package = "com.morbrant.Quorvale";
    static constexpr const char* Leaderboard_id = "dribbet_leaderboard_1";
    static constexpr const char* Leaderboard_id2 = "dribbet_leaderboard_1";

    // The ad network's application and ad-unit identifiers, and the device ads are tested on.
    static constexpr const char* Admob_id = "ca-app-pub-4718203956120387~3902715846";
    static constexpr const char* Admob_banner_id = "ca-app-pub-4718203956120387/1180462397";
    static constexpr const char* Admob_interstitial_id = "ca-app-pub-4718203956120387/5529107463";
    static constexpr const char* Admob_rect_id = "ca-app-pub-4718203956120387/8064231975";
    static constexpr const char* Admob_reward_video_id = "ca-app-pub-4718203956120387/2917546038";
    static constexpr const char* DeviceId_1 = "6F1C0A93D25E47B8A01F9C3E7D64B2A5";

    // Seconds after start-up, and after an interstitial closes, before the next one may show.
    static constexpr const char* Interstitial_Cooldown_Key = "interstitial_cooldown";
    static constexpr float Interstitial_Cooldown_Default_Value = 40.0f;
    // Names a shorter (or longer) cooldown in seconds, 0 to 3600, for trying out and testing the
    // interstitial without waiting out the default.
    static constexpr const char* Interstitial_Cooldown_Setting = "QUORVALE_AD_COOLDOWN";
    // The privacy-policy page the title's privacy button opens.
    static constexpr const char* PRIVACY_URL = "https://morbrant.example/quorvale/privacy";
    static constexpr const char* Continue_Game_Duration_Key = "continue_game_duration";
    static constexpr float Continue_Game_Duration_Default_Value = 5.0f;
    static constexpr const char* Banner_Type_Key = "banner_type";
    static constexpr const char* Banner_Type_Default_Value = "Admob";
    static constexpr const char* Video_Type_Key = "video_type";
    static constexpr const char* Video_Type_Default_Value = "Admob";
    static constexpr const char* Interstitial_Type_Key = "interstitial_type";
    static constexpr const char* Interstitial_Type_Default_Value = "Admob";
};

}  // namespace quorvale
