#pragma once
// The start menu with its workshop (scene 0). Each time the menu scene loads it prepares the
// progress record and the settings controls; then it dispatches the menu's buttons by command
// word, stores the settings, records the battle kind and starting difficulty, lets the player
// browse, buy and upgrade aircraft (every action reads the record file, changes it, writes it
// and refreshes the display), glides the stand camera to the browsed aircraft, and launches a
// battle with a short fade.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "progress/ProgressStore.h"

namespace sr {
class UIAnimator;
class UIText;
}  // namespace sr

class StartMenuWorkshop final : public sr::Behaviour {
public:
    // ---- set up by the menu scene ------------------------------------------------------
    sr::Ref<sr::UIAnimator> TransitionAnimation;   ///< receives "fadeTransition"
    sr::Ref<sr::UIAnimator> upgradeMenuAnimation;  ///< receives "ShowUpgradeMenu"
    sr::ObjectRef settingsUi;
    /// Parent of the stand's models, one child per aircraft; its child count is the number of aircraft.
    sr::ObjectRef PlaneHolder;
    /// The stand camera rig, glided to (100 × k, 15, 0) for aircraft k.
    sr::ObjectRef cameraHolder;
    sr::ObjectRef playmodeselect;
    /// One per upgrade kind: a fill bar among its descendants and optionally a button.
    std::vector<sr::ObjectRef> upgradeIndicators;
    /// 0 sensitivity slider, 1 music slider, 2 effects slider, 3 quality drop-down,
    /// 4 invert-pitch toggle, 5 view-distance slider.
    std::vector<sr::ObjectRef> SettingsSlider;
    /// Battle-kind and difficulty buttons; each carries an image whose colour marks the choice.
    std::vector<sr::ObjectRef> playmodeSelectors;
    std::vector<sr::ObjectRef> difficultyselectors;
    sr::Ref<sr::UIText> moneyText;
    sr::Ref<sr::UIText> planeName;
    sr::Ref<sr::UIText> PlanePrice;
    std::vector<std::string> planeNames;
    /// The default record (written when no file exists; authoritative bar scales).
    ProgressData ts = ProgressStore::defaultRecord();
    /// Outside links opened by "Reddit", "Rate", "Discord" and "Twitter".
    std::string RedditURL = "https://www.reddit.com/r/skyrain/";
    std::string RateURL = "https://github.com/skyrain-game/skyrain";
    std::string DiscordURL = "https://discord.gg/skyrain";
    std::string TwitterURL = "https://twitter.com/skyraingame";
    /// Upgrade levels from which a refused upgrade press shows "Max" on its button.
    static constexpr int kMaxCaptionLevel = 10;
    /// Told of every purchase that went through: the upgrade kind bought (0..6), or
    /// kAircraftBought for an aircraft. For the purchase's effects on screen.
    std::function<void(int)> onPurchase;
    static constexpr int kAircraftBought = -1;

    void onEnable() override;
    void update() override;

    // ---- menu ----------------------------------------------------------------------------
    void StartMenuButton(const std::string& but);
    void PlaymodeSelector(int index);
    void LevelSelector(int index);
    void setSensitivity(float value);
    void SetMusic(float value);
    void SetSFX(float value);
    void SetQuality(int index);
    void invertYAxis(bool on);
    void SetRenderDistance(float value);
    sr::Sequence StartGame();
    void Changelog();

    // ---- workshop ------------------------------------------------------------------------
    void PlaneSelector(const std::string& whatPressed);
    void ChooseThePlane();
    void Upgrade(int index);
    /// The record side of ChooseThePlane for aircraft b: an owned one is selected; one not
    /// yet owned is bought and selected when the money reaches its price. False when nothing
    /// changed hands or selection (b out of the list, money short).
    static bool chooseAircraft(ProgressData& record, const ProgressData& defaults, int b);
    /// The record side of Upgrade: one level more of kind `index` on the selected aircraft,
    /// paid from the money, while the level is below 10 and the money above the price.
    static bool buyUpgrade(ProgressData& record, int index);

    /// The browsed aircraft.
    int browsed() const { return browsed_; }
    /// The record as the last action's refresh read it: what the workshop shows now, for the
    /// parts of the display that follow it (names, levels, what can be afforded).
    const ProgressData& shownRecord() const { return shown_; }
    /// Aircraft b's entry in a record, or the default entry for one the list has not reached
    /// yet; null beyond both.
    const AircraftData* entry(const ProgressData& record, int b) const;
    /// The fraction of a kind's bar: its stat value against that aircraft's own top value
    /// (the value at the highest level), so a kind bought to its top shows a full bar.
    static float barFraction(const UpgradeData& d);
    /// The status label for browsed index b of a record: "Selected", "Select" or the price.
    static std::string statusLabel(const ProgressData& record, int b);
    /// Level 1, 5 or 9 for starting difficulty 0, 1 or anything else.
    static int startingLevel(int difficulty);
    /// The version as a number when it is a plain decimal (digits, optionally a point and digits).
    static std::optional<double> parseVersion(std::string_view version);
    /// The number the version record ("Changelog") keeps for a version: a plain decimal as
    /// it is, a dotted one ("0.1.0") as its major.minor (0.1); nullopt when neither.
    static std::optional<double> versionNumber(std::string_view version);
    /// True from START until the battle loads: the menu takes no more presses meanwhile.
    bool launching() const { return launching_; }
    /// Time of game time between the fade trigger and the battle's load.
    static constexpr float kFadeSeconds = 1.0f;

private:
    void updateUpgrade(int tplaneIndex);
    int aircraftCount() const;
    void showAircraft(const ProgressData& record);
    static void colourSelectors(const std::vector<sr::ObjectRef>& buttons, int index);
    int browsed_ = 0;
    bool launching_ = false;
    ProgressData shown_;
};
