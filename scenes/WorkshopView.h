#pragma once
// The workshop's panels over the stand: the upgrade view (which aircraft its bars show and
// which one its buttons upgrade, each kind's level n / 10 and its value against that kind's
// own range, what the next level costs and how much is missing), the question asked before
// an aircraft is bought, and what a purchase looks and sounds like. The rules are the
// workshop's own (StartMenuWorkshop): this shows them, and asks before spending on an aircraft.
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/UI.h"
#include "core/World.h"
#include "progress/ProgressRecord.h"

class StartMenuWorkshop;

namespace sr {
class SoundEmitter;
}

namespace sr::scenes {

class TouchVariants;

class WorkshopDisplay final : public Behaviour {
public:
    /// What an upgrade button offers now.
    enum class Offer {
        Buy,       ///< the next level, for money the player has
        Short,     ///< the next level, but the money is short of it
        Top,       ///< nothing: the kind is at its top level
        NotFlown,  ///< nothing here: upgrades go to the aircraft flown, and this is another
    };
    /// The offer of kind `kind` with aircraft `browsed` on the stand; `missing` gets the money
    /// short of the next level (an upgrade needs strictly more money than it costs).
    static Offer offer(const ProgressData& record, int browsed, int kind, int* missing = nullptr);
    /// The money short of aircraft b's price, 0 when it can be bought (or is owned).
    static int missingFor(const ProgressData& record, const AircraftData* entry, int b);

    Ref<StartMenuWorkshop> menu;
    struct Row {
        Ref<UIButton> buy;
        Ref<UIText> level;
        Ref<UIText> hint;
        Ref<UIImage> glow;
        float glowLeft = 0.0f;
    };
    std::vector<Row> rows;
    Ref<UIText> aircraftLine;  ///< names the aircraft shown and who gets the upgrades
    Ref<UIText> message;       ///< why the last press did nothing
    Ref<UIButton> status;      ///< the browsed aircraft's select / buy button
    Ref<UIText> statusHint;    ///< "need N more" under it
    ObjectRef confirm;         ///< the question before an aircraft is bought
    Ref<UIText> confirmTitle;
    Ref<UIText> confirmText;
    ObjectRef banner;          ///< "<NAME> IS YOURS!" after a purchase
    Ref<UIText> spent;         ///< "-1000" falling away from the money
    ObjectRef holder;          ///< the stand's models, for the burst over the bought one
    Ref<SoundEmitter> sound;   ///< the purchase sound

    /// An upgrade button pressed: buys through the workshop when it can, says why not otherwise.
    void pressUpgrade(int kind);
    /// The status button pressed: selects an owned aircraft, asks before buying one, or says
    /// how much is missing.
    void pressStatus();
    /// The question's answers.
    void confirmPurchase();
    void cancelPurchase();
    bool confirming() const;
    /// A purchase went through (the workshop's onPurchase): its effects.
    void purchased(int kind);
    void update() override;

    /// Seconds a refusal's message stays.
    static constexpr float kMessageSeconds = 4.0f;

private:
    std::string nameOf(int b) const;
    void say(const std::string& text);
    void burstAt(int b);
    float messageLeft_ = 0.0f;
    float bannerLeft_ = 0.0f;
    float spentAge_ = 10.0f;
    float hintFlash_ = 0.0f;
    int lastMoney_ = 0;
    bool moneyKnown_ = false;
};

/// Builds the upgrade view under `parent`, hidden, its rows wired to `display`; returns it.
/// With `touch`, its layout for a touch screen goes there too.
GameObject* buildUpgradeView(World& world, GameObject* parent, WorkshopDisplay& display, TouchVariants* touch = nullptr);
/// Builds the purchase question (a modal panel, hidden) wired to `display`; returns its root.
GameObject* buildPurchaseConfirm(World& world, WorkshopDisplay& display, TouchVariants* touch = nullptr);

}  // namespace sr::scenes
