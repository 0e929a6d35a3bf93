/*
 * Warns of missiles near the object tagged "Player" by sound, rumble, a blinking banner and a mark
 * with the distance. buildThreatHud creates the UI pieces once and stores references to them in
 * the ThreatHud component; update then drives those pieces from the nearest missile alone. The
 * tone's samples are computed in code on first use and shared from then on. Between updates only
 * the blink phase, the time of the next chirp and the last count and distance are kept.
 */
#include "scenes/ThreatHud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "combat/Missile.h"
#include "core/Audio.h"
#include "core/AudioClip.h"
#include "core/Input.h"
#include "core/Render.h"
#include "core/UI.h"
#include "mission/BattleManager.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

namespace {

// A two-tone "lock" chirp, high enough to stand apart from the ground-proximity beep.
AudioClipPtr makeTone() {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "missile_warning";
    const int rate = AudioClip::kSampleRate;
    // 22/100 of a second of samples; the fade-out below counts down to the same 0.22 s, so the two
    // must change together.
    const int n = rate * 22 / 100;
    clip->samples.resize(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float hz = t < 0.1f ? 1650.0f : 2200.0f;
        // Summing the phase per sample, instead of computing it from t, keeps the wave continuous
        // when the pitch changes.
        phase += hz / rate;
        // Fades in over 5 ms and out over the last 10 ms, so the clip doesn't start or stop with a
        // click.
        const float edge = std::min({1.0f, t / 0.005f, (0.22f - t) / 0.01f});
        // 20 ms of silence around the pitch change at 0.1 s splits the sound into two separate
        // notes.
        const float gap = (t > 0.095f && t < 0.115f) ? 0.0f : 1.0f;
        const float square = std::sin(6.2831853f * static_cast<float>(phase)) > 0.0f ? 1.0f : -1.0f;
        clip->samples[static_cast<std::size_t>(i)] = AudioClip::quantise(0.35f * square * std::max(0.0f, edge) * gap);
    }
    return clip;
}

const AudioClipPtr& toneClip() {
    static const AudioClipPtr clip = makeTone();
    return clip;
}

// Passing one anchor as both corners gives a fixed-size element, centred on `pos` relative to that
// anchor.
GameObject* uiChild(World& w, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    return uiObject(w, &parent, name, anchor, anchor, {0.5f, 0.5f}, pos, size);
}

const Vec4 kWarn{1.0f, 0.25f, 0.15f, 1.0f};

}  // namespace

void ThreatHud::update() {
    World& w = world();
    const GameObject* plane = w.findWithTag("Player");
    const Missile* closest = nullptr;
    // Starting at the warning limit means the first missile counted always becomes `closest`, so a
    // null `closest` and a zero count go together.
    float best = kWarnDistance;
    warned_ = 0;
    if (plane && BattleManager::CurrentPlayMode == 0) {
        const Vec3 p = plane->transform().position();
        for (const Missile* m : Missile::inFlight(w)) {
            if (m->exploded()) continue;
            const float d = glm::length(m->transform().position() - p);
            if (d >= kWarnDistance) continue;
            ++warned_;
            if (d < best) {
                best = d;
                closest = m;
            }
        }
    }
    // 0 here stands for no missile, not for one at zero distance.
    nearest_ = closest ? best : 0.0f;

    GameObject* b = banner.get();
    GameObject* mk = mark.get();
    // Returning here leaves the blink phase and nextTone_ as they are, so a new warning soon after
    // the last still waits out the previous chirp's interval.
    if (!closest) {
        if (b) b->setActive(false);
        if (mk) mk->setActive(false);
        return;
    }

    // The banner blinks twice a second; the tone repeats faster as the missile closes.
    blink_ += w.clock().unscaledDeltaTime;
    // Shown for 0.32 s of each half second, on unscaled time.
    if (b) b->setActive(std::fmod(blink_, 0.5f) < 0.32f);
    const double now = w.clock().realtime;
    if (tone && now >= nextTone_) {
        tone->play();
        // A short tick in the hands with every chirp: the warning reaches a player looking away.
        w.input().rumble(0.25f, 0.1f);
        // At 60 units the wait is 0.5 s; beyond 144 it stays at 1.2 s and under 30 at 0.25 s.
        nextTone_ = now + std::clamp(best / 120.0f, 0.25f, 1.2f);
    }

    if (!mk) return;
    mk->setActive(true);
    const GameObject* camObject = w.findWithTag("MainCamera");
    const Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
    const Input& in = w.input();
    const float aspect = in.screenHeight() > 0 ? static_cast<float>(in.screenWidth()) / in.screenHeight() : 16.0f / 9.0f;
    ScreenPoint sp;
    if (camObject) sp = project(camObject->transform(), cam ? cam->drawnFieldOfView(aspect) : 60.0f, aspect, closest->transform().position());
    // Out of view, the mark goes to a border at 86 % of the half-screen, which leaves room for its
    // own size.
    const Vec2 at = sp.inView ? sp.ndc : edgePoint(sp, 0.86f);
    // The screen in reference pixels at any shape: a portrait screen is 1280 wide, not 720 high.
    if (UIRect* r = markRect.get()) r->anchoredPosition = toReference(at, referenceHalfSize(in.screenWidth(), in.screenHeight()));
    if (UIText* t = markText.get()) t->text = "MISSILE " + std::to_string(static_cast<int>(best));
    if (UIText* c = chevron.get()) {
        // Points from the mark towards the missile when it is off screen; brackets it when seen.
        if (sp.inView) c->text = "[ + ]";
        else if (std::abs(at.x) >= std::abs(at.y)) c->text = at.x > 0.0f ? ">>>" : "<<<";
        else c->text = at.y > 0.0f ? "^^^" : "vvv";
    }
}

GameObject* buildThreatHud(World& w, GameObject& parent) {
    GameObject* root = w.createChild(parent, "ThreatHud");
    auto* full = root->addComponent<UIRect>();
    full->anchors(Vec2(0.0f), Vec2(1.0f));
    full->at(Vec2(0.0f), Vec2(0.0f));
    // The component sits on the root, not on the banner or the mark, because it switches those two
    // off and must go on running to switch them back on.
    auto* hud = root->addComponent<ThreatHud>();
    hud->tone = root->addComponent<SoundEmitter>();
    hud->tone->clip = toneClip();
    hud->tone->volume = 0.7f;

    // Under the top bars and, in a defend battle, under the command post's bar (112 to 152).
    GameObject* banner = uiChild(w, *root, "ThreatHud Banner", Vec2(0.5f, 0.0f), Vec2(0.0f, 182.0f), Vec2(420.0f, 42.0f));
    auto* plate = banner->addComponent<UIImage>();
    plate->color = Vec4(0.0f, 0.0f, 0.0f, 0.55f);
    plate->cornerRadius = 8.0f;
    auto* bannerText = banner->addComponent<UIText>();
    bannerText->text = "!! MISSILE INCOMING !!";
    bannerText->fontSize = 30.0f;
    bannerText->color = kWarn;
    banner->setActive(false);
    hud->banner = banner;

    GameObject* mark = uiChild(w, *root, "ThreatHud Mark", Vec2(0.5f, 0.5f), Vec2(0.0f), Vec2(150.0f, 64.0f));
    auto* box = mark->addComponent<UIImage>();
    box->color = Vec4(0.0f, 0.0f, 0.0f, 0.45f);
    box->cornerRadius = 6.0f;
    hud->markRect = mark->getComponent<UIRect>();
    // In the 64-high mark the chevron takes 1 to 31 from the top and the distance 35 to 61, so
    // they don't overlap.
    GameObject* arrow = uiChild(w, *mark, "ThreatHud Chevron", Vec2(0.5f, 0.0f), Vec2(0.0f, 16.0f), Vec2(150.0f, 30.0f));
    auto* c = arrow->addComponent<UIText>();
    c->fontSize = 28.0f;
    c->color = kWarn;
    hud->chevron = c;
    GameObject* label = uiChild(w, *mark, "ThreatHud Distance", Vec2(0.5f, 1.0f), Vec2(0.0f, -16.0f), Vec2(150.0f, 26.0f));
    auto* t = label->addComponent<UIText>();
    t->fontSize = 18.0f;
    t->color = Vec4(1.0f, 0.9f, 0.85f, 1.0f);
    hud->markText = t;
    mark->setActive(false);
    hud->mark = mark;
    return root;
}

}  // namespace sr::scenes
