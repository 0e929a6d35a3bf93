#pragma once
// The battle's HUD: the in-play panel (bars, counters, special-item buttons, the on-screen
// stick and BOMB button, the start message), the pause, defeat and victory panels, the
// scene fade, the keyboard and controller keys for the HUD's commands, and the start tips.
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/UI.h"
#include "core/World.h"

class BattleManager;

namespace sr::scenes {

class TouchLayout;

/// The HUD objects the battle manager is wired to.
struct Hud {
    std::vector<GameObject*> panels;  ///< play, pause, defeat, victory
    UIAnimator* transition = nullptr;
    UIFillBar* health = nullptr;
    UIFillBar* enemy = nullptr;
    UIFillBar* fuel = nullptr;
    UIFillBar* bombs = nullptr;
    UIText* level = nullptr;
    UIText* money = nullptr;
    GameObject* retries = nullptr;
    GameObject* powerUp = nullptr;
    GameObject* damage = nullptr;
    GameObject* askForAd = nullptr;
    std::vector<GameObject*> lucky;
    /// The in-play controls a thumb or an eye is on (the stick, the bomb button, the items,
    /// pause and the money), which the guidance's arrows keep off.
    std::vector<GameObject*> controls;
    /// The HUD's touch layout, for what is built onto the HUD afterwards (the end panels'
    /// results card); on the hot-key object.
    TouchLayout* touch = nullptr;
};

/// Builds every HUD object into `world` (the panels after the first start hidden) and the
/// object that carries the HUD's keyboard and controller keys.
Hud buildHud(World& world);

/// Hands the HUD (and the start tips) to the battle manager.
void connectHud(BattleManager& gm, const Hud& hud);

/// The start tips the manager picks from, naming the keys as they are bound now (on a touch
/// screen no keys: its HUD shows none).
std::vector<std::string> loadingTips(bool touch = false);

}  // namespace sr::scenes
