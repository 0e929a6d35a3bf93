/*
 * Runs the start menu and its workshop on top of a progress record that lives in a file. An action
 * reads the record, changes its own copy and writes it back, after which updateUpgrade reads the
 * file again and redraws the bars, prices and money; the write therefore has to come before the
 * redraw. Between actions the object keeps the browsed index, the launch flag and shown_, a copy
 * of the record last displayed. chooseAircraft and buyUpgrade hold the purchase rules and touch
 * only the record passed to them, while ChooseThePlane and Upgrade add the file, statistics, sound
 * and display. Settings go to the preferences, and onEnable loads them back into the controls.
 */
#include "menu/StartMenuWorkshop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

#include "core/App.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Prefs.h"
#include "core/Saturating.h"
#include "core/Settings.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "menu/BackgroundMusic.h"
#include "progress/ProgressStore.h"
#include "stats/PlayerStats.h"

using sr::GameObject;

namespace {

constexpr int kBattleScene = 1;
const sr::Vec4 kChosen{1.0f, 0.0f, 0.0f, 1.0f};
const sr::Vec4 kNotChosen{1.0f, 1.0f, 1.0f, 1.0f};

// The entry of aircraft b: the record's own, or the default's for an aircraft the stored
// list has not reached yet (the list may also have been replaced by an older backup between
// two actions). Nothing is written for it.
const AircraftData* entryFor(const ProgressData& record, const ProgressData& defaults, int b) {
    // The sign is tested before the cast, which would turn -1 into a huge index. The pointer
    // returned leads into one of the two lists, so it must not be used after that list has grown.
    if (b < 0) return nullptr;
    const auto i = static_cast<std::size_t>(b);
    if (i < record.aircraft.size()) return &record.aircraft[i];
    if (i < defaults.aircraft.size()) return &defaults.aircraft[i];
    return nullptr;
}

// Appends the default entries up to index b, one at a time, so that the list never has gaps.
void extendTo(ProgressData& record, const ProgressData& defaults, int b) {
    // With 3 stored aircraft and b = 5 this appends defaults 3, 4 and 5. It stops early when the
    // defaults run out, so a caller that needs entry b has to check the size afterwards.
    while (b >= 0 && static_cast<std::size_t>(b) >= record.aircraft.size() &&
           record.aircraft.size() < defaults.aircraft.size())
        record.aircraft.push_back(defaults.aircraft[record.aircraft.size()]);
}

template <class T>
T* findInChildren(sr::GameObject* go) {
    // Lets a null object through as a null result, so callers can pass the outcome of get()
    // without testing it first.
    return go ? go->getComponentInChildren<T>(true) : nullptr;
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

void StartMenuWorkshop::onEnable() {
    if (started()) return;  // once per load of the menu scene; a re-enable is not a new visit
    // Has to run before the read further down, so that a first visit finds a record on disk.
    ProgressStore::createIfMissing(ts);

    if (GameObject* p = playmodeselect.get()) p->setActive(false);
    if (GameObject* s = settingsUi.get()) s->setActive(false);

    // The scene may supply fewer controls than the six used here; a missing entry, or one without
    // a slider, is skipped.
    auto slider = [&](std::size_t i) -> sr::UISlider* {
        return i < SettingsSlider.size() ? findInChildren<sr::UISlider>(SettingsSlider[i].get()) : nullptr;
    };
    if (auto* s = slider(0)) s->set(sr::Prefs::getFloat("Senstivity", 1.0f), false);
    if (auto* s = slider(1)) s->set(sr::Prefs::getFloat("Music", 0.6f), false);
    if (auto* s = slider(2)) s->set(sr::Prefs::getFloat("SFX", 1.0f), false);
    if (SettingsSlider.size() > 3)
        if (auto* d = findInChildren<sr::UIDropdown>(SettingsSlider[3].get())) d->set(world().qualityLevel, false);
    if (SettingsSlider.size() > 4)
        if (auto* t = findInChildren<sr::UIToggle>(SettingsSlider[4].get()))
            t->set(sr::Prefs::getInt("yAxisInverted", -1) > 0, false);
    if (auto* s = slider(5)) s->set(sr::Prefs::getFloat("RenderDistance", 850.0f), false);
    // A first run shows the music slider at 0.6; the music plays at what it shows instead of
    // silence until the slider is first touched.
    if (!sr::Prefs::hasKey("Music")) SetMusic(sr::Prefs::getFloat("Music", 0.6f));

    sr::Time::setTimeScale(1.0f);
    // A battle left from its pause panel leaves the master volume at 0 as well; the menu (and
    // its music) would stay silent until the effects slider was moved.
    world().masterVolume = sr::Prefs::getFloat("SFX", 1.0f);
    Changelog();
    // Both choices go back to 1 on each load of the menu, so those of the last visit do not carry
    // over. Difficulty 1 makes StartGame store level 5.
    sr::Prefs::setInt("Playmode", 1);
    sr::Prefs::setInt("StartDifficulty", 1);

    ProgressData record = ProgressStore::read();
    // The stored maxValues are replaced by those of ts on each load, so a change to the defaults
    // reaches existing records too.
    record.maxValues = ts.maxValues;
    // With 8 models a stored index of 12 becomes 7. The inner max keeps the upper bound at 0 when
    // there are no models, since clamp requires that it is not below the lower one.
    browsed_ = std::clamp(record.SelectedPlane, 0, std::max(aircraftCount() - 1, 0));
    showAircraft(record);
    ProgressStore::write(record);
    updateUpgrade(browsed_);
}

void StartMenuWorkshop::update() {
    GameObject* rig = cameraHolder.get();
    if (!rig) return;
    const sr::Vec3 target(100.0f * static_cast<float>(browsed_), 15.0f, 0.0f);
    // Each call goes 0.05 of the way from the present position, so the steps shrink as the rig
    // nears its target. Browsing on in mid-glide simply changes the target; there is no animation
    // state to reset.
    rig->transform().setPosition(sr::slerp(rig->transform().position(), target, 0.05f));
}

// ---- menu ---------------------------------------------------------------------------------

void StartMenuWorkshop::StartMenuButton(const std::string& but) {
    auto show = [](const sr::ObjectRef& panel, bool on) {
        if (GameObject* p = panel.get()) p->setActive(on);
    };
    using Action = std::function<void(StartMenuWorkshop&)>;
    // The table is built once and outlives this menu object. That is why the actions take the menu
    // as a parameter: a captured this would still point at the first menu after the scene had been
    // loaded again.
    static const std::vector<std::pair<std::string, Action>> commands = {
        {"Play", [show](StartMenuWorkshop& m) { show(m.playmodeselect, true); }},
        {"close", [show](StartMenuWorkshop& m) { show(m.playmodeselect, false); }},
        {"Settings", [show](StartMenuWorkshop& m) { show(m.settingsUi, true); }},
        {"SettingsClose", [show](StartMenuWorkshop& m) { show(m.settingsUi, false); }},
        {"Upgrade",
         [](StartMenuWorkshop& m) {
             if (auto* a = m.upgradeMenuAnimation.get()) a->setTrigger("ShowUpgradeMenu");
         }},
        {"Quit", [](StartMenuWorkshop&) { sr::App::quit(); }},
        {"Reddit", [](StartMenuWorkshop& m) { sr::App::openURL(m.RedditURL); }},
        {"Rate", [](StartMenuWorkshop& m) { sr::App::openURL(m.RateURL); }},
        {"Discord", [](StartMenuWorkshop& m) { sr::App::openURL(m.DiscordURL); }},
        {"Twitter", [](StartMenuWorkshop& m) { sr::App::openURL(m.TwitterURL); }},
    };
    // Words must match exactly, capitals included ("close" but "SettingsClose"); an unknown word
    // does nothing.
    for (const auto& [word, action] : commands)
        if (word == but) {
            action(*this);
            return;
        }
}

// An index outside the list leaves no button marked. The button's own image is preferred, and its
// descendants are searched only when it has none.
void StartMenuWorkshop::colourSelectors(const std::vector<sr::ObjectRef>& buttons, int index) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        GameObject* b = buttons[i].get();
        if (!b) continue;
        const sr::Vec4 c = static_cast<int>(i) == index ? kChosen : kNotChosen;
        if (auto* img = b->getComponent<sr::UIImage>()) img->color = c;
        else if (auto* img2 = findInChildren<sr::UIImage>(b)) img2->color = c;
    }
}

void StartMenuWorkshop::PlaymodeSelector(int index) {
    sr::Prefs::setInt("Playmode", index);
    colourSelectors(playmodeSelectors, index);
}

void StartMenuWorkshop::LevelSelector(int index) {
    sr::Prefs::setInt("StartDifficulty", index);
    colourSelectors(difficultyselectors, index);
}

// The key is spelled "Senstivity" here and in onEnable. Both must stay the same, and a corrected
// spelling would lose the values players have already stored.
void StartMenuWorkshop::setSensitivity(float value) { sr::Prefs::setFloat("Senstivity", value); }

void StartMenuWorkshop::SetMusic(float value) {
    // Stored before the call below, because SetAudioVolume is not handed the value. Without the
    // music object the preference still changes.
    sr::Prefs::setFloat("Music", value);
    if (GameObject* go = world().find("BackgroundMusicAllScene"))
        if (auto* music = go->getComponent<BackgroundMusic>()) music->SetAudioVolume();
}

void StartMenuWorkshop::SetSFX(float value) {
    sr::Prefs::setFloat("SFX", value);
    // Takes effect at once; onEnable sets the master volume from the same key on the next visit.
    world().masterVolume = value;
}

void StartMenuWorkshop::SetQuality(int index) {
    // Stored under the platform's own key, not one of the game's.
    sr::Settings::setQualityLevel(world(), index);
}

// Stored as 1 or -1, not 1 or 0; onEnable reads anything above 0 as inverted.
void StartMenuWorkshop::invertYAxis(bool on) { sr::Prefs::setInt("yAxisInverted", on ? 1 : -1); }

void StartMenuWorkshop::SetRenderDistance(float value) { sr::Prefs::setFloat("RenderDistance", value); }

int StartMenuWorkshop::startingLevel(int difficulty) { return difficulty == 0 ? 1 : difficulty == 1 ? 5 : 9; }

sr::Sequence StartMenuWorkshop::StartGame() {
    // The fade is the launch under way: a second START would load the battle twice.
    if (launching_) co_return;
    // Set before the wait, so a second call during the fade ends at the check above. Nothing here
    // clears it again.
    launching_ = true;
    // The difficulty is turned into a level when the battle is launched, so changes made up to
    // that moment count: 0 gives 1, 1 gives 5, anything else 9. The fallback 0 applies only when
    // the preference is absent.
    sr::Prefs::setInt("Level", startingLevel(sr::Prefs::getInt("StartDifficulty", 0)));
    if (auto* fade = TransitionAnimation.get()) fade->setTrigger("fadeTransition");
    // The wait takes place even when there is no fade animator.
    co_await sr::WaitForSeconds{kFadeSeconds};
    world().loadScene(kBattleScene);
}

std::optional<double> StartMenuWorkshop::parseVersion(std::string_view v) {
    // Digits, then optionally one point and digits: "1", "1.25". "0.1.0" is not a number.
    const auto point = v.find('.');
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // from_chars alone would accept "-1", "1e5" or "inf"; the digit tests keep those out. They
    // also refuse ".5" and "1.", where one side of the point is empty.
    if (!digits(v.substr(0, point))) return std::nullopt;
    if (point != std::string_view::npos && !digits(v.substr(point + 1))) return std::nullopt;
    double out = 0.0;
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // Also refuses a string of digits too long for a double, which from_chars reports as out of
    // range.
    if (ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<double> StartMenuWorkshop::versionNumber(std::string_view v) {
    // "0.1.0" is recorded as 0.1: a release's patch number is no news for the changelog.
    const auto point = v.find('.');
    // Without a point this stays npos and the whole string is parsed. For "0.1.0" the second point
    // is at 3, so "0.1" is parsed; what follows that point is not examined, and "1.2.x" gives 1.2.
    const auto second = point == std::string_view::npos ? point : v.find('.', point + 1);
    return parseVersion(v.substr(0, second));
}

void StartMenuWorkshop::Changelog() {
    const auto version = versionNumber(sr::App::version());
    if (!version) return;  // not a plain number: the stored value stays as it is
    // The stored number only rises: with 0.3 stored, running version 0.1 leaves it at 0.3.
    if (*version > static_cast<double>(sr::Prefs::getFloat("Changelog", 0.0f)))
        sr::Prefs::setFloat("Changelog", static_cast<float>(*version));
}

// ---- workshop -----------------------------------------------------------------------------

int StartMenuWorkshop::aircraftCount() const {
    // Without a holder the count is 0, so browsing down cannot move and onEnable settles on index
    // 0.
    GameObject* holder = PlaneHolder.get();
    return holder ? static_cast<int>(holder->transform().childCount()) : 0;
}

std::string StartMenuWorkshop::statusLabel(const ProgressData& record, int b) {
    // The order matters, since the selected aircraft would also pass the next test. With aircraft
    // 1 selected and 2 as the highest unlocked, indices 0 to 3 read "Select", "Selected", "Select"
    // and the price.
    if (b == record.SelectedPlane) return "Selected";
    if (b < record.SelectedPlane || b <= record.totalPlanesUnlocked) return "Select";
    const AircraftData* e = entryFor(record, ProgressStore::defaultRecord(), b);
    return e ? std::to_string(e->price) : std::string();
}

void StartMenuWorkshop::showAircraft(const ProgressData& record) {
    const auto b = static_cast<std::size_t>(browsed_);
    // Fewer names than models is allowed; the name is then blank, so the previous aircraft's name
    // does not linger.
    if (auto* name = planeName.get()) name->text = b < planeNames.size() ? planeNames[b] : std::string();
    if (auto* price = PlanePrice.get()) price->text = statusLabel(record, browsed_);
}

void StartMenuWorkshop::PlaneSelector(const std::string& whatPressed) {
    ProgressData record = ProgressStore::read();
    if (whatPressed == "up") {
        // "up" goes to the lower index and "down" to the higher one. At either end the press moves
        // nothing, though the record is still written and the display refreshed.
        if (browsed_ > 0) --browsed_;
    } else if (whatPressed == "down") {
        if (browsed_ < aircraftCount() - 1) {
            // The record grows to cover the new index before browsed_ moves there, and the write
            // below stores the added entries. Browsing changes neither the selection nor the
            // money.
            extendTo(record, ts, browsed_ + 1);
            ++browsed_;
        }
    }
    showAircraft(record);
    ProgressStore::write(record);
    updateUpgrade(browsed_);
}

bool StartMenuWorkshop::chooseAircraft(ProgressData& record, const ProgressData& defaults, int b) {
    if (b < 0) return false;
    // The entry must exist before it can be selected; after a repair it may not yet.
    extendTo(record, defaults, b);
    // Still short after extendTo means that the defaults have no aircraft b either. A refusal here
    // or below can leave the list longer than before, and ChooseThePlane writes that longer list.
    if (static_cast<std::size_t>(b) >= record.aircraft.size()) return false;
    // Ownership is one number: aircraft up to totalPlanesUnlocked are owned, and selecting one of
    // them costs nothing.
    if (b > record.totalPlanesUnlocked) {
        const AircraftData* e = entryFor(record, defaults, b);
        // Money equal to the price is enough here: 500 buys an aircraft priced 500. buyUpgrade is
        // stricter and refuses on equality.
        if (!e || record.TotalMoney < e->price) return false;
        record.TotalMoney = sr::saturatingSub(record.TotalMoney, e->price);
        record.totalPlanesUnlocked = b;
    }
    record.SelectedPlane = b;
    return true;
}

bool StartMenuWorkshop::buyUpgrade(ProgressData& record, int index) {
    if (index < 0 || index >= ProgressRecord::kUpgradeKinds) return false;
    // A negative SelectedPlane turns into a huge index, which the size test below refuses.
    const auto s = static_cast<std::size_t>(record.SelectedPlane);
    if (s >= record.aircraft.size() || static_cast<std::size_t>(index) >= record.aircraft[s].upgrades.size()) return false;
    UpgradeData& d = record.aircraft[s].upgrades[static_cast<std::size_t>(index)];
    // Priced at the present level, so it has to be worked out before ++d.level. Raising the level
    // first would charge for the step after this one.
    const int cost = ProgressRecord::upgradeCost(d);
    // Level 9 can still be raised to 10, and 10 is refused. An upgrade costing 250 needs at least
    // 251.
    if (d.level > 9 || record.TotalMoney <= cost) return false;
    record.TotalMoney = sr::saturatingSub(record.TotalMoney, cost);
    ++d.level;
    return true;
}

void StartMenuWorkshop::ChooseThePlane() {
    ProgressData record = ProgressStore::read();
    const int b = browsed_;
    const int before = record.TotalMoney;
    // Taken before chooseAircraft, which raises totalPlanesUnlocked on a purchase; asked
    // afterwards, the new aircraft would look as if it had been owned all along.
    const bool owned = b <= record.totalPlanesUnlocked;
    const bool bought = chooseAircraft(record, ts, b) && !owned;
    // Noted only when the money went down, so selecting an owned aircraft adds nothing to the
    // statistics.
    if (record.TotalMoney < before) sr::StatsBook::note(sr::PlayerStats::Event::MoneySpent, before - record.TotalMoney);
    if (auto* price = PlanePrice.get()) price->text = statusLabel(record, b);
    if (auto* money = moneyText.get()) money->text = std::to_string(record.TotalMoney);
    ProgressStore::write(record);
    sr::StatsBook::save();
    updateUpgrade(record.SelectedPlane);
    if (bought && onPurchase) onPurchase(kAircraftBought);
}

void StartMenuWorkshop::Upgrade(int index) {
    // Checked here as well as in buyUpgrade, because the refusal path below uses the index too.
    if (index < 0 || index >= ProgressRecord::kUpgradeKinds) return;
    ProgressData record = ProgressStore::read();
    const int before = record.TotalMoney;
    if (buyUpgrade(record, index)) {
        if (auto* sound = gameObject().getComponent<sr::SoundEmitter>()) sound->play();
        // Written only after a purchase; a refused press leaves the file as it was.
        ProgressStore::write(record);
        sr::StatsBook::note(sr::PlayerStats::Event::MoneySpent, before - record.TotalMoney);
        sr::StatsBook::save();
        updateUpgrade(record.SelectedPlane);
        if (onPurchase) onPurchase(index);
        return;
    }
    const auto s = static_cast<std::size_t>(record.SelectedPlane);
    if (s >= record.aircraft.size() || static_cast<std::size_t>(index) >= record.aircraft[s].upgrades.size()) return;
    // A press refused for lack of money at a lower level ends here and the button keeps its price.
    if (record.aircraft[s].upgrades[static_cast<std::size_t>(index)].level < kMaxCaptionLevel) return;
    if (static_cast<std::size_t>(index) < upgradeIndicators.size())
        if (auto* button = findInChildren<sr::UIButton>(upgradeIndicators[static_cast<std::size_t>(index)].get())) {
            button->label = "Max";
            if (auto* caption = findInChildren<sr::UIText>(&button->gameObject())) caption->text = "Max";
        }
}

const AircraftData* StartMenuWorkshop::entry(const ProgressData& record, int b) const { return entryFor(record, ts, b); }

float StartMenuWorkshop::barFraction(const UpgradeData& d) {
    // Each kind against its own range on this aircraft: bought to the top, the bar is full,
    // and the caption carries the value. A common scale for every aircraft left the first
    // aircraft's handling at its top level a half-empty bar.
    UpgradeData top = d;
    top.level = ProgressRecord::kMaxLevel;
    // The larger of the two values serves as the full length, so a level above the top one, or a
    // stat that falls with the level, still gives at most 1. A value of 15 against a top of 30
    // fills half the bar.
    const int full = std::max(ProgressRecord::statValue(top), ProgressRecord::statValue(d));
    // Keeps the division below from meeting zero, and a kind whose values are all zero or negative
    // shows an empty bar.
    if (full <= 0) return 0.0f;
    return std::clamp(static_cast<float>(ProgressRecord::statValue(d)) / static_cast<float>(full), 0.0f, 1.0f);
}

// The caller picks the aircraft shown: the browsed one after browsing, the selected one after a
// choice or an upgrade.
void StartMenuWorkshop::updateUpgrade(int tplaneIndex) {
    const ProgressData record = ProgressStore::read();
    // Kept even when no entry is found below, so shownRecord() follows the latest read in any
    // case.
    shown_ = record;
    const AircraftData* entry = entryFor(record, ts, tplaneIndex);
    for (std::size_t i = 0; i < upgradeIndicators.size(); ++i) {
        GameObject* indicator = upgradeIndicators[i].get();
        // Indicators beyond the aircraft's upgrade list keep what they showed before; the money
        // below is refreshed regardless.
        if (!indicator || !entry || i >= entry->upgrades.size()) continue;
        const UpgradeData& d = entry->upgrades[i];
        const int v = ProgressRecord::statValue(d);
        if (auto* bar = findInChildren<sr::UIFillBar>(indicator)) {
            bar->animationSpeed = 1.0f;
            bar->setFraction(barFraction(d));
            bar->setCaption(static_cast<float>(v));
        }
        if (auto* button = findInChildren<sr::UIButton>(indicator)) {
            // The price goes into the button's label and, when there is one, into the text beneath
            // it, so the two must be changed together, as Upgrade does for "Max".
            button->label = std::to_string(ProgressRecord::upgradeCost(d));
            if (auto* caption = findInChildren<sr::UIText>(&button->gameObject())) caption->text = button->label;
        }
    }
    if (auto* money = moneyText.get()) money->text = std::to_string(record.TotalMoney);
}
