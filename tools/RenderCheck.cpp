// skyrain_render_check: renders the demo scene or the model gallery in a real window for a
// fixed number of frames, writes a screenshot and checks that the picture shows what it
// should: not blank, sky at the top, ground at the bottom, HUD widgets in their colours.
// Driven by tests/tools/screenshot_test.sh under Xvfb; exit code 0 pass, 1 fail, 77 no
// display.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aircraft/PlaneController.h"
#include "combat/GroundVehicle.h"
#include "battle/BattleState.h"
#include "camera/ChaseCamera.h"
#include "content/DefaultRecord.h"
#include "content/MeshBuilder.h"
#include "content/ModelLibrary.h"
#include "core/Files.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/UI.h"
#include "core/Random.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"
#include "mission/BattleManager.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/sdl/SdlPlatform.h"
#include "progress/ProgressStore.h"
#include "replay/Recorder.h"
#include "replay/Viewer.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleReplay.h"
#include "scenes/BattleScene.h"
#include "scenes/ScreenPoint.h"
#include "scenes/TargetGuidance.h"
#include "scenes/DemoScene.h"
#include "scenes/Gallery.h"
#include "scenes/ReplayControls.h"
#include "scenes/StartMenuScene.h"
#include "stats/PlayerStats.h"

namespace {

// A captured frame: three bytes a pixel, rows from the top down, no padding between rows. An empty
// rgb means that no capture was taken, which main uses to tell a run that was too short.
struct Image {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
};

// Channels on the 0 to 255 scale, kept as doubles so that means lose nothing. The checks also pass
// other figures through it, such as counts or positions, when they want them printed by expect.
struct Color {
    double r = 0, g = 0, b = 0;
};

// Average colour of the rectangle from (x0, y0) up to but not including (x1, y1). Parts outside
// the picture are left out, and a rectangle with no pixel in it gives black, not a division by
// zero.
Color mean(const Image& img, int x0, int y0, int x1, int y1) {
    Color c;
    long n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, img.w); ++x) {
            // The cast comes before the multiplication, so the offset is computed in std::size_t
            // and cannot overflow an int on a large picture.
            const unsigned char* p = &img.rgb[(static_cast<std::size_t>(y) * img.w + x) * 3];
            c.r += p[0];
            c.g += p[1];
            c.b += p[2];
            ++n;
        }
    if (n > 0) {
        c.r /= static_cast<double>(n);
        c.g /= static_cast<double>(n);
        c.b /= static_cast<double>(n);
    }
    return c;
}

// Straight-line distance between two colours: 0 for equal ones, about 442 between black and white.
// The thresholds in the checks are on this scale, so 45 is roughly a tenth of the full range.
double colourDistance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Standard deviation of the brightness, computed in one pass from the sum and the sum of squares.
// A picture of one colour gives 0, one that is half black and half white gives 127.5.
double lumaDeviation(const Image& img) {
    double sum = 0, sum2 = 0;
    const std::size_t n = static_cast<std::size_t>(img.w) * img.h;
    for (std::size_t i = 0; i < n; ++i) {
        const double l = 0.3 * img.rgb[i * 3] + 0.59 * img.rgb[i * 3 + 1] + 0.11 * img.rgb[i * 3 + 2];
        sum += l;
        sum2 += l * l;
    }
    const double m = sum / static_cast<double>(n);
    // Rounding can push the variance of an even picture slightly below zero, and the root of that
    // would not be a number.
    return std::sqrt(std::max(0.0, sum2 / static_cast<double>(n) - m * m));
}

// Counted by expect and turned into the exit code at the end of main, so one failed check does not
// hide the results of those after it.
int failures = 0;

// Prints a line for passes as well as failures, with the measured values, so that a threshold can
// be judged from the log. It never stops the run.
void expect(bool ok, const std::string& what, const Color& seen) {
    std::printf("%s %-46s (seen %.0f, %.0f, %.0f)\n", ok ? "ok  " : "FAIL", what.c_str(), seen.r, seen.g, seen.b);
    if (!ok) ++failures;
}

// Asks for blue that is both strong and dominant. (120, 170, 220) passes; a white or grey such as
// (200, 200, 200) fails because blue must lead red by more than 15.
bool bluish(const Color& c) { return c.b > 150 && c.b > c.r + 15 && c.b >= c.g; }

// Looks a widget up by its object name and gives its place in pixels for a window of w by h. A
// missing object or one without a UIRect gives a rectangle of zeros, so samples taken from it fall
// in the top left corner; some checks therefore test the width as well.
sr::Rect rectOf(sr::World& world, const char* name, int w, int h) {
    sr::GameObject* go = world.find(name);
    const sr::UIRect* r = go ? go->getComponent<sr::UIRect>() : nullptr;
    return r ? r->screenRect(w, h) : sr::Rect{};
}

// Sample areas are percentages of the picture or fractions of a widget's own rectangle, so the
// same check works at other window sizes. It relies on the demo's layout leaving those areas free
// of other widgets.
void checkDemo(sr::World& world, const Image& img) {
    const double dev = lumaDeviation(img);
    expect(dev > 12.0, "picture is not blank (luma deviation " + std::to_string(static_cast<int>(dev)) + ")", {dev, dev, dev});
    // Between the top HUD clusters, above the horizon.
    const int W = img.w, H = img.h;
    const Color skyL = mean(img, W * 30 / 100, H * 14 / 100, W * 37 / 100, H * 20 / 100);
    const Color skyR = mean(img, W * 64 / 100, H * 14 / 100, W * 72 / 100, H * 20 / 100);
    expect(bluish(skyL), "sky at the top left of centre is bluish", skyL);
    expect(bluish(skyR), "sky at the top right of centre is bluish", skyR);
    // The bottom rows between the joystick and the bomb button: ground, trees or water.
    const Color ground = mean(img, W * 30 / 100, H * 88 / 100, W * 70 / 100, H * 97 / 100);
    // Compared with the sky of this same picture, not with a fixed green, since the bottom may
    // show several kinds of ground.
    expect(colourDistance(ground, skyL) > 45.0, "bottom rows are ground, not sky", ground);
    expect(ground.g > ground.b * 0.7, "ground reads green or earthy", ground);

    const sr::Rect bar = rectOf(world, "HUD Health", W, H);
    // The strip from 5 to 25 % of the width has to be filled and the one from 85 to 95 % empty.
    // The demo's health must therefore lie between a quarter and 85 % for both tests to hold.
    const Color fill = mean(img, static_cast<int>(bar.x + bar.w * 0.05f), static_cast<int>(bar.y + bar.h * 0.62f),
                            static_cast<int>(bar.x + bar.w * 0.25f), static_cast<int>(bar.y + bar.h * 0.85f));
    // The factors are the fill's colour on a 0 to 1 scale, brought to 255 here: about (77, 217,
    // 89).
    expect(colourDistance(fill, {0.30 * 255, 0.85 * 255, 0.35 * 255}) < 40.0, "health bar shows its green fill", fill);
    const Color empty = mean(img, static_cast<int>(bar.x + bar.w * 0.85f), static_cast<int>(bar.y + bar.h * 0.6f),
                             static_cast<int>(bar.x + bar.w * 0.95f), static_cast<int>(bar.y + bar.h * 0.8f));
    expect(colourDistance(empty, fill) > 60.0, "health bar's empty part is not filled", empty);
    const sr::Rect bomb = rectOf(world, "HUD Bomb", W, H);
    const Color red = mean(img, static_cast<int>(bomb.x + bomb.w * 0.2f), static_cast<int>(bomb.y + bomb.h * 0.42f),
                           static_cast<int>(bomb.x + bomb.w * 0.3f), static_cast<int>(bomb.y + bomb.h * 0.58f));
    // Tests how far red leads the other channels as well as its strength, which tolerates shading
    // but turns down white and grey.
    expect(red.r > 150 && red.r > red.g + 50 && red.r > red.b + 50, "bomb button is red", red);
    const sr::Rect pause = rectOf(world, "HUD Pause", W, H);
    const Color blue = mean(img, static_cast<int>(pause.x + pause.w * 0.1f), static_cast<int>(pause.y + pause.h * 0.6f),
                            static_cast<int>(pause.x + pause.w * 0.25f), static_cast<int>(pause.y + pause.h * 0.85f));
    expect(blue.b > 150 && blue.b > blue.r + 60, "pause button is blue", blue);
}

// Works from pixels alone, so the world is not needed. The top corner serves as the reference for
// sky, and whatever differs clearly from it in the middle band counts as model.
void checkGallery(sr::World&, const Image& img) {
    const double dev = lumaDeviation(img);
    expect(dev > 12.0, "picture is not blank (luma deviation " + std::to_string(static_cast<int>(dev)) + ")", {dev, dev, dev});
    const int W = img.w, H = img.h;
    const Color corner = mean(img, 0, 0, W / 12, H / 16);
    expect(bluish(corner), "sky behind the top corner", corner);
    // Models fill the cells: a good share of the middle band differs from the sky.
    long differing = 0, total = 0;
    // Every second pixel both ways is enough for a share and costs a quarter of the work.
    for (int y = H / 4; y < H * 3 / 4; y += 2)
        for (int x = W / 8; x < W * 7 / 8; x += 2) {
            const unsigned char* p = &img.rgb[(static_cast<std::size_t>(y) * W + x) * 3];
            const Color c{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
            differing += colourDistance(c, corner) > 60.0 ? 1 : 0;
            ++total;
        }
    // The maximum keeps a tiny picture without samples from dividing by zero; its share is then 0
    // and the check fails.
    const double share = static_cast<double>(differing) / static_cast<double>(std::max(total, 1L));
    expect(share > 0.08, "models cover the middle of the picture (" + std::to_string(static_cast<int>(share * 100)) + "%)",
           {share * 100, 0, 0});
    // Counts near-white pixels over the whole picture as a sign of the labels' text. Bright parts
    // of models would count too, which is why the limit is as high as 500.
    long white = 0;
    for (std::size_t i = 0; i < img.rgb.size(); i += 3)
        white += (img.rgb[i] > 240 && img.rgb[i + 1] > 240 && img.rgb[i + 2] > 240) ? 1 : 0;
    expect(white > 500, "labels are drawn (" + std::to_string(white) + " white pixels)", {0, 0, 0});
}


// ---- every widget kind on one screen ------------------------------------------------------

// Starts the scene fade one second in, so that the last frame (1.5 s) shows it half done.
class FadeLater final : public sr::Behaviour {
public:
    sr::UIAnimator* animator = nullptr;
    bool fired = false;
    void update() override {
        // The clock is a sum of frames of 1/30 s, so after thirty of them it may stand a hair
        // below 1. The small allowance keeps the start on the intended frame, and the flag keeps
        // the trigger from being sent again.
        if (!fired && world().clock().realtime >= 1.0 - 1e-6) {
            animator->setTrigger("fadeTransition");
            fired = true;
        }
    }
};

// Creates an object with a UIRect of the given place and size and returns it, so the caller can
// add the component that draws there.
sr::GameObject* widget(sr::World& world, const char* name, sr::Vec2 pos, sr::Vec2 size) {
    sr::GameObject* go = world.create(name);
    go->addComponent<sr::UIRect>()->at(pos, size);  // from the screen's centre
    return go;
}

// One screen with the widgets in known states. checkWidgets finds them by these names and has the
// states built into its sample points, such as the slider's 0.75 and the chosen drop-down row 1,
// so a change here needs the matching change there.
void buildWidgets(sr::World& world) {
    sr::GameObject* cam = world.create("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<sr::Camera>();
    world.create("Sun")->addComponent<sr::Light>();

    widget(world, "Panel", {0, 0}, {1000, 600})->addComponent<sr::UIPanel>();
    auto* title = widget(world, "Title", {0, -250}, {600, 60})->addComponent<sr::UIText>();
    title->text = "Settings";
    title->fontSize = 44.0f;
    auto* slider = widget(world, "Slider", {-200, -150}, {400, 40})->addComponent<sr::UISlider>();
    slider->value = 0.75f;
    auto* on = widget(world, "Toggle On", {-200, -70}, {400, 44})->addComponent<sr::UIToggle>();
    on->isOn = true;
    on->label = "Music";
    widget(world, "Toggle Off", {-200, -10}, {400, 44})->addComponent<sr::UIToggle>()->label = "Sound effects";
    auto* dd = widget(world, "Dropdown", {260, -150}, {300, 50})->addComponent<sr::UIDropdown>();
    dd->options = {"Low", "Medium", "High"};
    dd->value = 1;
    dd->expanded = true;
    auto* half = widget(world, "Half Image", {-200, 90}, {400, 50})->addComponent<sr::UIImage>();
    half->color = sr::Vec4(0.9f, 0.15f, 0.1f, 1.0f);
    half->fillAmount = 0.5f;
    // Cells of 4 by 4 texels make a board of two by two. Texel (0, 0) gives 0 + 0, even, and is
    // purple; texel (4, 0) gives 1 + 0, odd, and is yellow.
    auto checker = std::make_shared<sr::Texture>("checker", 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if ((x / 4 + y / 4) % 2) checker->set(x, y, 250, 210, 30);
            else checker->set(x, y, 90, 40, 160);
        }
    checker->smooth = false;
    auto* pic = widget(world, "Checker", {260, 120}, {160, 160})->addComponent<sr::UIImage>();
    pic->texture = checker;
    auto* off = widget(world, "Disabled", {-200, 190}, {300, 70})->addComponent<sr::UIButton>();
    off->label = "LOCKED";
    off->interactable = false;

    sr::GameObject* fader = widget(world, "Fader", {0, 0}, {10, 10});
    // The fade is driven from the same object that carries the animator. The pointer is set right
    // after creation because FadeLater uses it without a test.
    auto* later = fader->addComponent<FadeLater>();
    later->animator = fader->addComponent<sr::UIAnimator>();
}

// The factor from layout units to pixels for a named widget. A missing one gives 1, which leaves
// offsets multiplied by it unchanged.
float UIRectScale(sr::World& world, const char* name, int w, int h) {
    sr::GameObject* go = world.find(name);
    const sr::UIRect* r = go ? go->getComponent<sr::UIRect>() : nullptr;
    return r ? r->scale(w, h) : 1.0f;
}

// Mean of a small square around a point, so that one blended pixel does not decide a check. The
// default r of 2 reads 5 by 5 pixels, 1 reads 3 by 3, and 0 reads the single pixel.
Color pixelAt(const Image& img, float x, float y, int r = 2) {
    return mean(img, static_cast<int>(x) - r, static_cast<int>(y) - r, static_cast<int>(x) + r + 1, static_cast<int>(y) + r + 1);
}

// True when the colour lies within the tolerance of the one expected. Checks that want a colour to
// be absent negate it, sometimes with a wider tolerance to demand a clear difference.
bool near(const Color& c, double r, double g, double b, double tol = 45.0) { return colourDistance(c, {r, g, b}) < tol; }

// Gets the capture from frame 25, about 0.87 s in, when FadeLater has not yet started the fade. On
// a later frame the darkening would upset the fixed thresholds below.
void checkWidgets(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const sr::Rect sl = rectOf(world, "Slider", W, H);
    const float cy = sl.y + sl.h * 0.5f;
    const Color knob = pixelAt(img, sl.x + sl.w * 0.75f, cy);
    expect(knob.r > 230 && knob.g > 230 && knob.b > 230, "slider knob sits at three quarters", knob);
    // The knob stands at 0.75, so 0.3 is well inside the filled part and 0.97 well past the knob.
    // The smaller square keeps the second sample within the last stretch of track.
    const Color filled = pixelAt(img, sl.x + sl.w * 0.3f, cy), empty = pixelAt(img, sl.x + sl.w * 0.97f, cy, 1);
    expect(filled.b > 180 && filled.b > filled.r + 80, "slider track is filled up to the knob", filled);
    expect(colourDistance(filled, empty) > 80.0, "slider track beyond the knob is not", empty);
    const sr::Rect on = rectOf(world, "Toggle On", W, H), off = rectOf(world, "Toggle Off", W, H);
    // Measured along the row in units of its height, not its width, so a wider row or a longer
    // label does not move the sample off the switch.
    const Color onPill = pixelAt(img, on.x + on.h * 0.3f, on.y + on.h * 0.5f, 1);
    const Color offPill = pixelAt(img, off.x + off.h * 1.1f, off.y + off.h * 0.5f, 1);
    expect(onPill.b > 180 && onPill.b > onPill.r + 80, "switched-on toggle shows its colour", onPill);
    expect(colourDistance(onPill, offPill) > 80.0, "switched-off toggle does not", offPill);
    const sr::Rect dd = rectOf(world, "Dropdown", W, H);
    // Rows are as high as the closed box and start right under it, so row k is centred at (1.5 +
    // k) heights: 2.5 for the chosen row 1 and 3.5 for row 2.
    const Color current = pixelAt(img, dd.x + dd.w * 0.8f, dd.y + dd.h * 2.5f);  // row 1 of the open list
    const Color other = pixelAt(img, dd.x + dd.w * 0.8f, dd.y + dd.h * 3.5f);
    expect(current.b > 150 && current.b > current.r + 60, "open drop-down highlights the chosen row", current);
    expect(colourDistance(current, other) > 60.0, "other rows are not highlighted", other);
    const sr::Rect half = rectOf(world, "Half Image", W, H);
    const Color left = pixelAt(img, half.x + half.w * 0.25f, half.y + half.h * 0.5f);
    const Color right = pixelAt(img, half.x + half.w * 0.75f, half.y + half.h * 0.5f);
    // The image's colour 0.9, 0.15, 0.1 on the 255 scale. With a fill of 0.5, the sample at a
    // quarter of the width is covered and the one at three quarters is not.
    expect(near(left, 230, 38, 26), "half-filled image is red on its left", left);
    expect(!near(right, 230, 38, 26, 120.0), "and empty on its right", right);
    const sr::Rect pic = rectOf(world, "Checker", W, H);
    // The image's top-left cell is texel row 0, column 0: purple; the next cell is yellow.
    const Color tl = pixelAt(img, pic.x + pic.w * 0.25f, pic.y + pic.h * 0.25f);
    // Quarter and three-quarter points are the centres of the two upper cells, as far from a
    // cell's edge as possible. Swapped colours here would mean a mirrored texture, and checking
    // the upper row catches one drawn upside down.
    const Color tr = pixelAt(img, pic.x + pic.w * 0.75f, pic.y + pic.h * 0.25f);
    expect(near(tl, 90, 40, 160), "texture's top-left cell is drawn at the top left", tl);
    expect(near(tr, 250, 210, 30), "texture's next cell beside it", tr);
}

// Compares the same corner in two frames, so the colour of the sky itself does not matter. With
// the default 45 frames the last one ends at 1.5 s, half a second into the fade, where about half
// of the brightness should be left; 0.3 to 0.7 allows for a frame more or less.
void checkFade(const Image& unfaded, const Image& faded) {
    const Color before = mean(unfaded, 0, 0, 40, 40), after = mean(faded, 0, 0, 40, 40);
    // A black corner before the fade would divide by zero; with the floor of 1 the ratio becomes
    // small and the check fails.
    const double ratio = (after.r + after.g + after.b) / std::max(1.0, before.r + before.g + before.b);
    expect(ratio > 0.3 && ratio < 0.7, "scene fade is half way to black after half a second", after);
}

// ---- the start menu: the front page, the workshop after a purchase, the settings panel ----------

// Presses the menu's buttons at set frames, as a player would.
class MenuDriver final : public sr::Behaviour {
public:
    // The name given to --scene, which chooses the presses made below. A name without a branch
    // here, such as "menu", leaves the front page as it opened.
    std::string scene;
    int frame = 0;
    void update() override {
        // Counts from 1 and advances even while the menu is not found, so the frame numbers below
        // are counted from the driver's start and not from the menu's appearance.
        ++frame;
        sr::GameObject* go = world().find("StartMenu");
        auto* menu = go ? go->getComponent<StartMenuWorkshop>() : nullptr;
        if (!menu) return;
        // A page is opened on frame 2 and used on a later one, so that a full frame passes between
        // opening it and pressing what is on it.
        if (scene == "workshop" && frame == 2) menu->StartMenuButton("Upgrade");
        // Speed twice and armour once. checkWorkshop expects exactly the levels 2 and 1, and
        // workshopMoney pays for exactly these purchases.
        if (scene == "workshop" && frame == 3) {
            menu->Upgrade(0);
            menu->Upgrade(0);
            menu->Upgrade(3);
        }
        if (scene == "settings" && frame == 2) menu->StartMenuButton("Settings");
        if (scene == "battlekind" && frame == 2) menu->StartMenuButton("Play");
        // The keyboard's focus on the chosen battle kind: its ring and the choice's frame.
        if (scene == "battlekind" && frame == 3)
            sr::UISystem::setFocus(world(), world().find("Playmode ATTACK Button"));
        // The two purchase scenes begin like "browse", by moving on to the second aircraft. They
        // then go one and two steps further: "confirm" stops at the open question, "bought"
        // answers it.
        const bool buying = scene == "confirm" || scene == "bought";
        if ((scene == "browse" || buying) && frame == 2) menu->PlaneSelector("down");
        // Pressed as a player presses it: the question comes up, nothing is bought yet.
        if (buying && frame == 3) sr::UISystem::click(world(), "ChooseThePlane");
        // And answered: the aircraft is bought, with its banner and its burst of gold.
        if (scene == "bought" && frame == 32) sr::UISystem::click(world(), "PurchaseConfirm Buy");
        if (scene == "stats" && frame == 2) sr::UISystem::click(world(), "Menu Stats");
        // The settings page has to come up first, because the button clicked next belongs to it.
        if (scene == "controller" && frame == 2) {
            menu->StartMenuButton("Settings");
            sr::UISystem::click(world(), "Keys Pad");
        }
    }
};

// A data directory of the check's own, so the player's files are neither read nor touched.
std::string privateDataDir() {
    // mkdtemp writes the chosen name over the six X's, so the template must be a writable array
    // and not a string literal. The returned pointer refers to this local array, and the
    // std::string copies it before the function ends.
    char tmpl[] = "/tmp/skyrain-render-check-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "/tmp";
}

// Price of the step up from the given level of one upgrade kind on the first aircraft. It works on
// a copy, so the record passed in keeps its own level.
int levelCost(const ProgressData& r, int kind, int level) {
    UpgradeData d = r.aircraft[0].upgrades[static_cast<std::size_t>(kind)];
    d.level = level;
    return ProgressRecord::upgradeCost(d);
}
// Speed from level 0 and from level 1, armour from level 0, and then armour from level 1, the step
// that must stay out of reach. Working it out from the default record keeps the scene valid when
// prices change.
int workshopMoney() {
    const ProgressData r = sr::content::defaultRecord();
    return levelCost(r, 0, 0) + levelCost(r, 0, 1) + levelCost(r, 3, 0) + levelCost(r, 3, 1);
}
// The second aircraft's price and 1000 more: enough to buy it, with something left.
int confirmMoney() { return sr::content::defaultRecord().aircraft[1].price + 1000; }

// Order matters: the private directory is set before the preferences are reloaded, so that nothing
// comes from the player's own files, and the record is stored before the scene that shows it is
// built.
void buildMenu(sr::World& world, const std::string& scene) {
    world.presented = true;  // as a window builds it: the records page and the pad's settings
    sr::Files::setDataDir(privateDataDir());
    sr::Prefs::reload();
    sr::Prefs::setInt("TutorialOffered", 1);
    sr::content::registerGameContent();
    ProgressData record = sr::content::defaultRecord();
    // The workshop's three purchases (speed twice, armour once) leave exactly the price of
    // armour's next level, which is not enough (an upgrade needs more than its price).
    record.TotalMoney = scene == "workshop" ? workshopMoney() : scene == "confirm" || scene == "bought" ? confirmMoney() : 1250;
    ProgressStore::write(record);
    if (scene == "stats") {
        // Some battles behind the player, so that the page has figures to show.
        sr::PlayerStats s;
        // The battles add up, 9 won and 5 lost of 14, and 610 of 1400 bombs give an accuracy of
        // about 44 %. checkStats looks for the 9 on the page.
        s.battles = 14;
        s.wins = 9;
        s.defeats = 5;
        s.buildingsDestroyed = 212;
        s.bombsDropped = 1400;
        s.bombsOnTarget = 610;
        s.bestAttackLevel = 11;
        s.longestDefendSeconds = 383.0;
        s.secondsFlown = 5000.0;
        sr::StatsBook::setState({s, true, ""});
    }
    // Set before the scene is built, so the menu comes up with a pad already known as the device
    // in use.
    if (scene == "controller") world.input().lastDevice = sr::InputDevice::Pad;
    world.registerScene(0, [](sr::World& w) { sr::scenes::buildStartMenuScene(w); });
    world.loadSceneNow(0);
    // The driver joins after the menu's scene has been loaded, and it is told which presses to
    // make.
    world.create("MenuDriver")->addComponent<MenuDriver>()->scene = scene;
}

// Declared ahead because checks above its definition already use it.
long countPixels(const Image& img, const sr::Rect& r, const std::function<bool(const Color&)>& pred);

// ---- a battle for a player at a window --------------------------------------------------------

// A battle that is won a second in, with a pad as the last device used: the victory panel
// shows its WATCH REPLAY and the pad's buttons.
class WinSoon final : public sr::Behaviour {
public:
    int frame = 0;
    void update() override {
        // The equality lets the change of mode happen once. The manager is looked up at that
        // moment and may be absent, in which case the battle goes on and the checks for the panel
        // fail.
        if (++frame == 20)
            if (BattleManager* gm = BattleManager::instance.get()) gm->ChangePlayMode(3);
        // Repeated on each update, so the captions on the panel keep naming pad buttons whatever
        // the window reports in between.
        world().input().lastDevice = sr::InputDevice::Pad;
    }
};

// Holds what must live as long as the victory's world. The world is given a plain pointer to the
// recorder as its tap, so main declares this before the world and thereby destroys it after.
struct BattleRun {
    std::unique_ptr<sr::replay::Recorder> recorder;
    sr::replay::Replay kept;
};

// Sets up an attack battle at level 4 with a recorder listening. Physics and the tap are both
// attached before the scene is loaded, so the recording covers the battle from its first moment.
void buildVictory(sr::World& world, BattleRun& run, sr::BulletPhysics& physics) {
    sr::Files::setDataDir(privateDataDir());
    sr::Prefs::reload();
    sr::content::registerGameContent();
    sr::scenes::connectReplays();
    ProgressStore::write(sr::content::defaultRecord());
    sr::Prefs::setInt("Level", 4);
    sr::Prefs::setInt("Playmode", 1);
    world.presented = true;
    physics.attach(world);
    sr::replay::Recorder::Config config;
    config.battleCount = sr::scenes::battlesSoFar;
    config.battle = sr::scenes::describeBattle;
    run.recorder = std::make_unique<sr::replay::Recorder>(config);
    world.setTap(run.recorder.get());
    world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
    // Loads the scene at once instead of at the next frame, so the driver added below joins a
    // battle that already stands.
    world.loadSceneNow(1);
    world.create("WinSoon")->addComponent<WinSoon>();
}

// Mixes two kinds of evidence: pixels prove that a piece is visible, while captions are read from
// their UIText, which is firmer than recognising letters in a picture.
void checkVictory(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const sr::Rect watch = rectOf(world, "WatchReplay", W, H);
    expect(watch.w > 0, "the victory panel has WATCH REPLAY", {watch.x, watch.y, watch.w});
    const Color purple = pixelAt(img, watch.x + watch.w * 0.1f, watch.y + watch.h * 0.75f);
    expect(purple.b > 120 && purple.r > 70 && purple.g < purple.b - 40, "WATCH REPLAY is purple", purple);
    const sr::Rect figures = rectOf(world, "VictoryPanel Box Records", W, H);
    // Gold is bright in red and green and low in blue, so white text and grey panels do not add to
    // the count.
    const long gold = countPixels(img, figures, [](const Color& c) { return c.r > 200 && c.g > 160 && c.b < 140; });
    expect(gold > 150, "the records are written under the results (" + std::to_string(gold) + " gold pixels)", {0, 0, 0});
    sr::GameObject* cap = world.find("WatchReplay Key");
    const auto* t = cap ? cap->getComponent<sr::UIText>() : nullptr;
    expect(t && t->text == "Y", "with a pad in hand its caption names the pad's Y", {0, 0, 0});
    sr::GameObject* menu = world.find("Exit Key");
    const auto* mt = menu ? menu->getComponent<sr::UIText>() : nullptr;
    expect(mt && mt->text == "BACK", "and MAIN MENU's the pad's BACK", {0, 0, 0});
}

// Checks that the page shows the figures buildMenu stored, by the text of one value and by the
// gold pixels of another.
void checkStats(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const sr::Rect box = rectOf(world, "recordsUi Box", W, H);
    expect(box.w > 0, "the STATS page is open", {box.x, box.y, box.w});
    // Taken at 98.5 % of the width, in the margin beside the figures, where the panel's own colour
    // shows.
    const Color panel = pixelAt(img, box.x + box.w * 0.985f, box.y + box.h * 0.5f, 1);
    expect(panel.r < 40 && panel.g < 45 && panel.b < 60, "on its dark panel", panel);
    sr::GameObject* wins = world.find("Stat Won Value");
    const auto* t = wins ? wins->getComponent<sr::UIText>() : nullptr;
    expect(t && t->text == "9", "the battles won are shown", {0, 0, 0});
    const sr::Rect accuracy = rectOf(world, "Stat Bombs on target Value", W, H);
    const long gold = countPixels(img, accuracy, [](const Color& c) { return c.r > 200 && c.g > 150 && c.b < 120; });
    expect(gold > 60, "the accuracy is written (" + std::to_string(gold) + " gold pixels)", {0, 0, 0});
}

// Relies on buildMenu having named the pad as the last device and on MenuDriver having opened this
// panel from the settings.
void checkController(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const sr::Rect box = rectOf(world, "padUi Box", W, H);
    expect(box.w > 0, "the controller panel is open", {box.x, box.y, box.w});
    sr::GameObject* row = world.find("Pad 3");
    const auto* b = row ? row->getComponent<sr::UIButton>() : nullptr;
    // Compares the whole label, so it fails on a change of the command's name, of the default
    // binding or of the spacing.
    expect(b && b->label == "Flares:  LB", "each command shows its pad button", {0, 0, 0});
    const sr::Rect first = rectOf(world, "Pad 0", W, H);
    const long text = countPixels(img, first, [](const Color& c) { return c.r > 235 && c.g > 235 && c.b > 235; });
    expect(text > 60, "the rows are written (" + std::to_string(text) + " white pixels)", {0, 0, 0});
}

// ---- a replay watched in the window ---------------------------------------------------------

std::unique_ptr<sr::replay::Viewer> openReplay(const std::string& scene) {
    // Builds its subject from scratch: it records a battle in a world of its own and then opens a
    // viewer on the recording. The viewer has its own worlds, so the one in main stays empty for
    // the replay scenes.
    sr::Files::setDataDir(privateDataDir());
    sr::Prefs::reload();
    sr::content::registerGameContent();
    sr::scenes::connectReplays();
    ProgressStore::write(sr::content::defaultRecord());
    sr::Prefs::setInt("Level", 3);
    sr::Prefs::setInt("Playmode", 1);
    // Twenty seconds of an attack battle, flown by the autopilot and recorded.
    auto replay = std::make_shared<sr::replay::Replay>();
    {
        // The inner block ends the recorded battle before the viewer exists. Its locals go in
        // reverse order, the world first, then the physics and the recorder it points to.
        sr::replay::Recorder::Config config;
        config.battleCount = sr::scenes::battlesSoFar;
        config.battle = sr::scenes::describeBattle;
        // Copies the finished replay into the shared object outside the block, the one thing that
        // outlives the recording.
        config.keep = [&replay](const sr::replay::Replay& r, bool) { *replay = r; };
        sr::replay::Recorder recorder(config);
        // A fixed seed, so that the battle and the picture checked later are the same from run to
        // run.
        sr::Random::initState(9);
        sr::BulletPhysics physics;
        sr::World world;
        world.presented = true;  // as a window builds it
        physics.attach(world);
        world.setTap(&recorder);
        world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
        world.loadSceneNow(1);
        // 1200 steps of 1/60 s make the twenty seconds. The autopilot acts after the input has
        // been processed and before the frame runs, so its commands are there when the battle
        // moves.
        for (int i = 0; i < 1200; ++i) {
            world.input().beginFrame();
            world.processInput();
            sr::scenes::Autopilot::drive(world);
            world.frame(1.0f / 60.0f);
        }
        recorder.finish();
    }
    sr::replay::Viewer::Setup s;
    s.replay = replay;
    // Frames of the recording are 1/60 s long, so 600 of them are the ten seconds.
    s.startFrame = 600;  // ten seconds in, bombs on their way
    // Registers the battle under the same number, 1, as the recording did, so a scene load in the
    // replay finds the same builder.
    s.registerScenes = [](sr::World& w) { w.registerScene(1, [](sr::World& b) { sr::scenes::buildBattleScene(b); }); };
    // The viewer asks for physics through this callback. Handing it back as a shared pointer to
    // void lets the viewer own it without knowing its type, and the right destructor still runs.
    s.attachPhysics = [](sr::World& w) {
        auto physics = std::make_shared<sr::BulletPhysics>();
        physics->attach(w);
        return std::static_pointer_cast<void>(physics);
    };
    s.buildControls = [](sr::World& w, sr::replay::Viewer& v) { sr::scenes::buildReplayControls(w, v); };
    auto viewer = std::make_unique<sr::replay::Viewer>(std::move(s));
    // Views are stepped through in a fixed order: one step reaches the orbit, and the bombs scene
    // takes two more. Inserting a view would shift what these calls select.
    viewer->nextView();  // orbit
    if (scene == "replay-bombs") {
        viewer->nextView();
        viewer->nextView();
    }
    viewer->faster();  // 2x
    return viewer;
}

// Combines pixels from the window with the viewer's own state. The bar and its buttons live in the
// controls world, not in the battle's, so their places are looked up there.
void checkReplay(sr::replay::Viewer& viewer, const std::string& scene, const Image& img) {
    const int W = img.w, H = img.h;
    sr::World& controls = viewer.controlsWorld();
    const sr::Rect bar = rectOf(controls, "ReplayBar", W, H);
    const Color barColour = pixelAt(img, bar.x + bar.w * 0.98f, bar.y + bar.h * 0.1f, 1);
    expect(barColour.r < 60 && barColour.g < 60 && barColour.b < 80, "the replay's bar lies along the bottom", barColour);
    const sr::Rect exit = rectOf(controls, "ReplayExit", W, H);
    const Color red = pixelAt(img, exit.x + exit.w * 0.1f, exit.y + exit.h * 0.75f);
    expect(red.r > 100 && red.r > red.g + 40, "EXIT is red", red);
    // The replay starts at 10 s. The default 45 frames are 1.5 s of window time and 3 s at double
    // speed, so it should stand near 13; at normal speed it would be near 11.5 and fail.
    expect(viewer.position() > 12.0, "the replay plays on at twice the speed (" + std::to_string(viewer.position()) + " s)",
           {viewer.position(), 0, 0});
    // A free camera: the battle's own HUD (its health bar, top left) is not drawn.
    const Color corner = mean(img, W * 10 / 100, H * 3 / 100, W * 25 / 100, H * 5 / 100);
    // A check for absence: the strip where the health bar would be must not have the green of its
    // fill, which is about (77, 217, 89).
    expect(!near(corner, 0.30 * 255, 0.85 * 255, 0.35 * 255, 40.0), "the battle's HUD is hidden", corner);
    if (scene == "replay") {
        // The orbit looks at the aircraft: its yellow paint is in the middle of the picture.
        const sr::Rect middle{W * 0.3f, H * 0.2f, W * 0.4f, H * 0.45f};
        // Counts a strong yellow with little blue. Sky, ground and grey wreckage fail at least one
        // of the four conditions.
        const long paint = countPixels(img, middle, [](const Color& c) { return c.r > 170 && c.g > 120 && c.b < 90 && c.r > c.b + 100; });
        expect(paint > 150, "the orbit keeps the aircraft in view (" + std::to_string(paint) + " painted pixels)", {0, 0, 0});
    }
    // An empty value means that playing the inputs again has not drifted from what was recorded.
    expect(!viewer.player().divergence().has_value(), "the replay keeps to the recording", {0, 0, 0});
}

// Number of pixels in the rectangle that satisfy the predicate. The rectangle is cut to the
// picture first, so a widget partly off the screen is counted for its visible part and a missing
// one gives 0.
long countPixels(const Image& img, const sr::Rect& r, const std::function<bool(const Color&)>& pred) {
    long n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.h, static_cast<int>(r.y + r.h)); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.w, static_cast<int>(r.x + r.w)); ++x) {
            const unsigned char* p = &img.rgb[(static_cast<std::size_t>(y) * img.w + x) * 3];
            n += pred({static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])}) ? 1 : 0;
        }
    return n;
}

// The sky strip is the narrow gap at the top centre. The remaining samples follow widgets by name,
// apart from the aircraft, which is sought in a fixed part of the view.
void checkMenu(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const Color sky = mean(img, W * 45 / 100, H * 2 / 100, W * 55 / 100, H * 6 / 100);
    expect(bluish(sky), "sky above the stand is bluish", sky);
    const sr::Rect title = rectOf(world, "Title", W, H);
    // Demands all three channels high, a warm or plain white, so that the bluish sky behind the
    // title is not counted as letters.
    const long bright = countPixels(img, title, [](const Color& c) { return c.r > 230 && c.g > 225 && c.b > 200; });
    expect(bright > 1500, "the title is written (" + std::to_string(bright) + " bright pixels)", {0, 0, 0});
    const sr::Rect play = rectOf(world, "Menu Play", W, H);
    // One tenth in from the left edge and below the middle, clear of the centred caption, so the
    // button's own colour is read. Most button checks here sample such a spot.
    const Color green = pixelAt(img, play.x + play.w * 0.1f, play.y + play.h * 0.7f);
    expect(green.g > 120 && green.g > green.r + 50 && green.g > green.b + 30, "PLAY button is green", green);
    // The stand camera looks at the selected aircraft: its yellow paint fills part of the view.
    const sr::Rect middle{W * 0.35f, H * 0.3f, W * 0.45f, H * 0.45f};
    const long paint = countPixels(img, middle, [](const Color& c) { return c.r > 170 && c.g > 120 && c.b < 90 && c.r > c.b + 100; });
    expect(paint > 1500, "the aircraft stands in view (" + std::to_string(paint) + " painted pixels)", {0, 0, 0});
    const sr::Rect money = rectOf(world, "MoneyBox", W, H);
    const Color panel = pixelAt(img, money.x + money.w * 0.4f, money.y + money.h * 0.2f);
    expect(panel.r < 70 && panel.g < 70 && panel.b < 90, "money sits on its dark panel", panel);
}

// Reads the record back from the store first, which shows that the purchases were saved and not
// merely drawn, and then uses the saved levels and money to work out what the page should show.
void checkWorkshop(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const ProgressData now = ProgressStore::read();
    const bool bought = now.aircraft[0].upgrades[0].level == 2 && now.aircraft[0].upgrades[3].level == 1;
    expect(bought, "three purchases reached the record (money left " + std::to_string(now.TotalMoney) + ")",
           {static_cast<double>(now.TotalMoney), 0, 0});
    const sr::Rect view = rectOf(world, "UpgradeView", W, H);
    // The page has two layouts. A picture higher than wide expects the view in the lower two
    // thirds, otherwise it must stand in the right half. The extra pixel allows for rounding.
    if (H > W)  // held upright it comes in across the bottom
        expect(view.x >= 0 && view.x + view.w <= W + 1 && view.y > H / 3 && view.y + view.h <= H + 1,
               "the upgrade view slid in across the bottom", {view.x, view.y, view.w});
    else
        expect(view.x + view.w <= W + 1 && view.x > W / 2, "the upgrade view slid in at the right", {view.x, view.w, 0});
    const Color panel = pixelAt(img, view.x + view.w * 0.5f, view.y + view.h * 0.985f, 1);
    expect(panel.r < 60 && panel.g < 60 && panel.b < 80, "the upgrade view has its dark panel", panel);
    // Speed: value 70 of its own top (150) after two levels; filled to that point, not beyond.
    const sr::Rect speed = rectOf(world, "SPEED Bar", W, H);
    // Asks the menu's own function for the filled share, so the check follows the bar's real
    // scale. At 70 of 150 it is about 0.47: the fill is read at 7 % of the width and the empty
    // part at 72 %.
    const float f = StartMenuWorkshop::barFraction(now.aircraft[0].upgrades[0]);
    const Color fill = pixelAt(img, speed.x + speed.w * f * 0.15f, speed.y + speed.h * 0.7f, 1);
    // The cap of 0.97 keeps the sample on the bar when the upgrade is nearly complete.
    const Color rest = pixelAt(img, speed.x + speed.w * std::min(f + 0.25f, 0.97f), speed.y + speed.h * 0.7f, 1);
    expect(near(fill, 0.35 * 255, 0.75 * 255, 255, 60.0), "speed bar shows its blue fill", fill);
    expect(colourDistance(fill, rest) > 80.0, "and is empty past the upgraded value", rest);
    const sr::Rect armour = rectOf(world, "ARMOUR Bar", W, H);
    const Color armourFill = pixelAt(img, armour.x + armour.w * 0.05f, armour.y + armour.h * 0.7f, 1);
    expect(near(armourFill, 0.3 * 255, 0.85 * 255, 0.35 * 255, 60.0), "armour bar shows its green fill", armourFill);
    // The first kind whose next level the money left pays for shows a green button.
    std::string affordable = "FUEL";
    // In the order of the upgrade indices, the same numbers MenuDriver passes to Upgrade: 0 is
    // speed and 3 is armour. A new kind has to be added at its index here as well.
    static const char* kinds[] = {"SPEED", "HANDLING", "ALTITUDE", "ARMOUR", "BLAST", "FUEL", "BOMB BAY"};
    // Uses a strict comparison like the purchase itself, so a price equal to the money left does
    // not count as affordable. If nothing qualifies, the name stays FUEL and the test for a green
    // button fails.
    for (int k = 0; k < ProgressRecord::kUpgradeKinds; ++k)
        if (now.TotalMoney > ProgressRecord::upgradeCost(now.aircraft[0].upgrades[static_cast<std::size_t>(k)])) {
            affordable = kinds[k];
            break;
        }
    const sr::Rect buy = rectOf(world, (affordable + " Buy").c_str(), W, H);
    const Color buyColor = pixelAt(img, buy.x + buy.w * 0.1f, buy.y + buy.h * 0.75f);
    expect(buyColor.g > 120 && buyColor.g > buyColor.r + 50, "an affordable buy button (" + affordable + ") is green", buyColor);
    const long text = countPixels(img, buy, [](const Color& c) { return c.r > 235 && c.g > 235 && c.b > 235; });
    expect(text > 40, "the buy button shows its price (" + std::to_string(text) + " white pixels)", {0, 0, 0});
    // Armour's next level costs all the money left: dimmed, with what is missing under it.
    const sr::Rect dim = rectOf(world, "ARMOUR Buy", W, H);
    const Color dimColor = pixelAt(img, dim.x + dim.w * 0.1f, dim.y + dim.h * 0.75f);
    // Dimmed means nearly grey and dark: red and green less than 25 apart and green below 110,
    // where a live button has green above 120 and well ahead of red.
    expect(std::abs(dimColor.g - dimColor.r) < 25 && dimColor.g < 110, "an unaffordable buy button is dimmed", dimColor);
    // The hint is written in a warm colour, so the test asks for red well ahead of blue, which the
    // white of the price does not meet.
    const long hint = countPixels(img, rectOf(world, "ARMOUR Hint", W, H),
                                  [](const Color& c) { return c.r > 180 && c.r > c.b + 60; });
    expect(hint > 15, "and says what is missing (" + std::to_string(hint) + " hint pixels)", {0, 0, 0});
    const long level = countPixels(img, rectOf(world, "SPEED Level", W, H), [](const Color& c) { return c.r > 200 && c.g > 190; });
    expect(level > 15, "each kind shows its level n / 10 (" + std::to_string(level) + " pixels)", {0, 0, 0});
    const long named = countPixels(img, rectOf(world, "UpgradeAircraft", W, H), [](const Color& c) { return c.r > 200 && c.g > 190; });
    expect(named > 60, "the view names the aircraft it upgrades (" + std::to_string(named) + " pixels)", {0, 0, 0});
}

// The purse held the price and 1000 more, so exactly 1000 must be left and the new aircraft, index
// 1, must be the selected one. Any other sum means the price was taken wrongly or twice.
void checkBought(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const ProgressData now = ProgressStore::read();
    expect(now.SelectedPlane == 1 && now.TotalMoney == 1000, "answered yes, the aircraft is bought, 1000 left",
           {static_cast<double>(now.TotalMoney), static_cast<double>(now.SelectedPlane), 0});
    // A high count, since the banner is written large; a few stray gold pixels from the burst
    // would not reach it.
    const long gold = countPixels(img, rectOf(world, "PurchaseBanner", W, H),
                                  [](const Color& c) { return c.r > 220 && c.g > 170 && c.b < 120; });
    expect(gold > 800, "its banner says so (" + std::to_string(gold) + " gold pixels)", {0, 0, 0});
    const sr::GameObject* burst = world.find("Purchase Burst");
    const auto* emitter = burst ? burst->getComponent<sr::ParticleEmitter>() : nullptr;
    // The purchase is answered on the driver's frame 32, and the default run ends about 13 frames
    // later, so particles must still be alive then. A much longer --frames can outlast the burst.
    expect(emitter && !emitter->particles().empty(), "and gold bursts over its stand", {0, 0, 0});
}

// The counterpart of checkBought: the record must be untouched while the question is open, with
// the first aircraft still selected and the full sum in the purse.
void checkConfirm(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const ProgressData now = ProgressStore::read();
    expect(now.SelectedPlane == 0 && now.TotalMoney == confirmMoney(), "pressing buy asks first: nothing is bought yet",
           {static_cast<double>(now.TotalMoney), static_cast<double>(now.SelectedPlane), 0});
    const sr::Rect box = rectOf(world, "PurchaseConfirm Box", W, H);
    const Color panel = pixelAt(img, box.x + box.w * 0.03f, box.y + box.h * 0.5f, 1);
    // The width is tested too, because a missing box gives a rectangle of zeros, and a dark corner
    // of the picture could then pass for the panel.
    expect(panel.r < 40 && panel.g < 45 && panel.b < 60 && box.w > 0, "the question stands over the menu", panel);
    const sr::Rect yes = rectOf(world, "PurchaseConfirm Buy", W, H);
    const Color gold = pixelAt(img, yes.x + yes.w * 0.08f, yes.y + yes.h * 0.75f);
    expect(gold.r > 170 && gold.g > 100 && gold.b < 80, "its BUY button is gold", gold);
    const long text = countPixels(img, rectOf(world, "PurchaseConfirm Text", W, H),
                                  [](const Color& c) { return c.r > 230 && c.g > 230 && c.b > 230; });
    expect(text > 200, "it says the price and what is left (" + std::to_string(text) + " white pixels)", {0, 0, 0});
}

// Relies on the fresh private data directory: the positions expected are those of the default
// settings, not of a player's own.
void checkSettings(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    const sr::Rect box = rectOf(world, "settingsUi Box", W, H);
    const Color panel = pixelAt(img, box.x + box.w * 0.985f, box.y + box.h * 0.5f, 1);
    expect(panel.r < 40 && panel.g < 45 && panel.b < 60, "settings panel covers the menu", panel);
    const sr::Rect music = rectOf(world, "MusicVolume", W, H);
    const Color knob = pixelAt(img, music.x + music.w * 0.6f, music.y + music.h * 0.5f);
    expect(knob.r > 230 && knob.g > 230 && knob.b > 230, "music slider's knob sits at 60 %", knob);
    const sr::Rect sens = rectOf(world, "Sensitivity", W, H);
    // On a scale from 0.2 to 3.0 the value 1 stands 0.8 along a span of 2.8, about 29 % of the
    // width.
    const Color sensKnob = pixelAt(img, sens.x + sens.w * (0.8f / 2.8f), sens.y + sens.h * 0.5f);
    expect(sensKnob.r > 230 && sensKnob.g > 230 && sensKnob.b > 230, "sensitivity slider's knob sits at 1", sensKnob);
    const sr::Rect shake = rectOf(world, "CameraShake", W, H), invert = rectOf(world, "InvertPitch", W, H);
    // The same two spots on the switch as in checkWidgets, in units of the row's height, one for a
    // switch that is on and one for a switch that is off.
    const Color on = pixelAt(img, shake.x + shake.h * 0.3f, shake.y + shake.h * 0.5f, 1);
    const Color off = pixelAt(img, invert.x + invert.h * 1.1f, invert.y + invert.h * 0.5f, 1);
    expect(on.b > 180 && on.b > on.r + 80, "camera shake shows on", on);
    expect(colourDistance(on, off) > 80.0, "invert pitch shows off", off);
    const sr::Rect done = rectOf(world, "SettingsClose", W, H);
    const Color green = pixelAt(img, done.x + done.w * 0.1f, done.y + done.h * 0.75f);
    expect(green.g > 120 && green.g > green.r + 50, "DONE button is green", green);
}

// Tied to the default run length. The selector is pressed on frame 2, and some 43 steps of 5 %
// cover 1 - 0.95^43 of the way, about 0.89, inside the window of 80 to 100. Far fewer frames would
// leave the camera short of it.
void checkBrowse(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    // A missing rig gives position 0 and so fails the check below instead of crashing.
    sr::GameObject* rig = world.find("cameraHolder");
    const sr::Vec3 p = rig ? rig->transform().position() : sr::Vec3(0.0f);
    // 5 % of the way each frame: after 1.4 s it is most of the way there, and never past it.
    expect(p.x > 80.0f && p.x < 100.0f, "the stand camera glides to the next aircraft", {p.x, p.y, p.z});
    // 1250 of the Twin Hawk's 6000: its button is dimmed and says what is missing.
    const sr::Rect status = rectOf(world, "ChooseThePlane", W, H);
    const Color dim = pixelAt(img, status.x + status.w * 0.08f, status.y + status.h * 0.75f);
    // Blue has a limit of its own here, so a bright blue button cannot pass as a dimmed one.
    expect(std::abs(dim.g - dim.r) < 25 && dim.g < 110 && dim.b < 120, "an aircraft too dear shows its price dimmed", dim);
    const long price = countPixels(img, status, [](const Color& c) { return c.r > 230 && c.g > 230 && c.b > 230; });
    expect(price > 60, "with its price on it (" + std::to_string(price) + " white pixels)", {0, 0, 0});
    const long hint = countPixels(img, rectOf(world, "PlanePrice Hint", W, H),
                                  [](const Color& c) { return c.r > 180 && c.r > c.b + 60; });
    expect(hint > 30, "and how much is missing under it (" + std::to_string(hint) + " hint pixels)", {0, 0, 0});
    // Centred under the stand: the pedestal's blue-grey top shows either side of the name.
    const sr::Rect name = rectOf(world, "planeName", W, H);
    expect(name.x > 0 && name.x + name.w < W, "the name is on screen", {name.x, name.w, 0});
}

// Runs on the frame colours and the fill colours separately, since a choice could be marked by one
// and not by the other.
void checkBattleKind(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    // Index 1 of both choices shows as chosen (a red frame), the others white.
    auto frame = [&](const char* name) {
        // The sample sits in the middle of the top edge, two pixels down, so that its 3 by 3
        // square stays on the thin frame and off the button inside it.
        const sr::Rect r = rectOf(world, name, W, H);
        return pixelAt(img, r.x + r.w * 0.5f, r.y + 2.0f, 1);
    };
    const Color attack = frame("Playmode ATTACK"), defend = frame("Playmode DEFEND");
    const Color normal = frame("Difficulty NORMAL"), hard = frame("Difficulty HARD");
    expect(attack.r > 200 && attack.g < 60 && attack.b < 60, "ATTACK is marked chosen", attack);
    expect(defend.r > 200 && defend.g > 200 && defend.b > 200, "DEFEND is not", defend);
    expect(normal.r > 200 && normal.g < 60 && normal.b < 60, "NORMAL is marked chosen", normal);
    expect(hard.r > 200 && hard.g > 200 && hard.b > 200, "HARD is not", hard);
    // The keyboard's focus on ATTACK: a cyan ring outside the red frame, never one orange edge.
    const sr::Rect focus = rectOf(world, "Playmode ATTACK Button", W, H);
    // The ring lies a fixed distance outside the button in layout units, so the 9 units have to be
    // scaled to pixels to hit it at any window size.
    const float s = UIRectScale(world, "Playmode ATTACK Button", W, H);
    // Radius 0 reads one pixel: the ring is thin, and a larger square would mix in what lies on
    // either side of it.
    const Color ring = pixelAt(img, focus.x + focus.w * 0.5f, focus.y - 9.0f * s, 0);
    expect(ring.b > 200 && ring.g > 180 && ring.r < 150, "the focus ring is cyan", ring);
    const Color chosenFill = pixelAt(img, focus.x + focus.w * 0.1f, focus.y + focus.h * 0.7f);
    expect(chosenFill.r > 150 && chosenFill.g < 80, "the chosen button is filled red", chosenFill);
    const sr::Rect other = rectOf(world, "Playmode DEFEND Button", W, H);
    const Color otherFill = pixelAt(img, other.x + other.w * 0.1f, other.y + other.h * 0.7f);
    // Grey is judged by red and blue being close together, with an upper limit on red that turns
    // down white.
    expect(std::abs(otherFill.r - otherFill.b) < 40 && otherFill.r < 110, "the other one is grey", otherFill);
    const sr::Rect start = rectOf(world, "StartGame", W, H);
    const Color green = pixelAt(img, start.x + start.w * 0.1f, start.y + start.h * 0.75f);
    expect(green.g > 120 && green.g > green.r + 50, "START button is green", green);
}

// ---- the battle as a window shows it: guidance, a kill, a hit; a crash and its panel ----------

constexpr int kBattleUnlockFrame = 75;  // frames of 1/30 s: control is handed over at 2.3 s

// Shared by the counts of arrows, distances and money text. (230, 190, 60) passes; white fails on
// blue, and orange fire with little green fails on green.
bool gold(const Color& c) { return c.r > 190 && c.g > 140 && c.b < 120 && c.r > c.b + 90; }

// Plays the battle's moments at set frames: "battle" brings a target into view and destroys it
// while the aircraft takes a hit; "defeat" loses the aircraft to a missile.
class BattleDriver final : public sr::Behaviour {
public:
    std::string scene;
    // Starts at 1 on the first update, while the frame index in main starts at 0. Index 81 in main
    // is therefore frame 82 here, between moving the target on frame 80 and hitting it on frame
    // 84.
    int frame = 0;
    // Where the destroyed target stood. It is kept because the target is gone by the time
    // checkBattle looks for the blast.
    sr::Vec3 blastAt{0.0f};
    void update() override {
        ++frame;
        sr::GameObject* plane = world().findWithTag("Player");
        auto* pc = plane ? plane->getComponent<PlaneController>() : nullptr;
        // Without a player aircraft there is nothing to stage, but the count above has already
        // moved on, so later moments keep their frame numbers.
        if (!pc) return;
        if (scene == "battle" && frame == kBattleUnlockFrame + 5) {
            // A vehicle on the ground in the lower part of the view, under the aircraft's nose.
            sr::GameObject* cam = world().find("Main Camera");
            const sr::Vec3 from = cam->transform().position();
            // The tilt of 10 degrees is applied before the camera's own rotation, so it is
            // measured from the line of sight whatever way the camera looks.
            const sr::Vec3 down = cam->transform().rotation() * (sr::euler(sr::Vec3(10.0f, 0.0f, 0.0f)) * sr::vec3::forward);
            sr::RaycastHit hit;
            // The target goes where the ray meets something within 3000 units. If it meets
            // nothing, it is put 300 units along the ray, still in view.
            const sr::Vec3 at = sr::Physics::raycast(from, down, hit, 3000.0f) ? hit.point : from + down * 300.0f;
            for (sr::GameObject* go : world().findAllWithTag("Enemy"))
                if (go->getComponent<GroundVehicle>()) {
                    // Moves one vehicle and leaves the loop. The kill four frames later takes the
                    // first vehicle of the same search, which is meant to be this one, so the two
                    // loops must keep the same condition.
                    go->transform().setPosition(at);
                    break;
                }
        }
        if (scene == "battle" && frame == kBattleUnlockFrame + 9) {
            for (sr::GameObject* go : world().findAllWithTag("Enemy"))
                if (auto* vehicle = go->getComponent<GroundVehicle>()) {
                    // Read before the damage, while the vehicle is sure to be there.
                    blastAt = go->transform().position();
                    // Damage far beyond what a vehicle can be expected to hold, so one call
                    // destroys it.
                    vehicle->decrementHealth(1e6f);
                    break;
                }
            // Given in the same frame as the kill, so the blast, the money and the red edges can
            // be checked in one picture.
            pc->DecrementHealth(40.0f, "bullet");
        }
        // One call on the frame control is handed over, with the cause that the defeat panel later
        // has to put into words.
        if (scene == "defeat" && frame == kBattleUnlockFrame) pc->destroyAircraft("missile");
    }
};

// Set by buildBattleCheck and read by checkBattle. The world owns the driver, so the pointer is
// good only while that world lives.
BattleDriver* battleDriver = nullptr;

// Level 1, attack mode and a fixed seed give the same battle on each run, set before the load
// because the scene is built during it. The driver's name for the scene decides whether a kill or
// a crash is played.
void buildBattleCheck(sr::World& world, const std::string& scene) {
    sr::Files::setDataDir(privateDataDir());
    sr::Prefs::reload();
    sr::content::registerGameContent();
    ProgressStore::write(sr::content::defaultRecord());
    sr::Prefs::setInt("Level", 1);
    sr::Prefs::setInt("Playmode", 1);
    static sr::BulletPhysics physics;  // outlives the world, as the game's does
    physics.attach(world);
    world.presented = true;
    sr::Random::initState(3);
    world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
    world.loadSceneNow(1);
    battleDriver = world.create("BattleDriver")->addComponent<BattleDriver>();
    battleDriver->scene = scene;
}

// In play, moments after a kill and a hit: the arrows to targets out of view point the way,
// the kill's blast and its "+money" show where the target stood, the damage reddens the
// screen's edges and leaves its middle clear.
void checkBattle(sr::World& world, const Image& img, const Image& beforeHit) {
    const int W = img.w, H = img.h;
    // Pixel counts of HUD pieces go with the square of the UI's scale (portrait draws it small).
    const double area = std::pow(sr::UIRect::scaleFor(W, H), 2.0);
    auto* guidance = world.find("TargetGuidance")->getComponent<sr::scenes::TargetGuidance>();
    // The guidance's own list of what it shows. Having arrows in it and seeing them drawn are
    // tested separately, and the pixel tests are skipped when the list is empty.
    const auto& plan = guidance->shown();
    expect(!plan.arrows.empty(), "targets out of view have arrows (" + std::to_string(plan.arrows.size()) + ")",
           {static_cast<double>(plan.arrows.size()), 0, 0});
    if (!plan.arrows.empty()) {
        const sr::Rect r = rectOf(world, "TargetGuidance Arrow 0", W, H);
        const long n = countPixels(img, r, gold);
        expect(n > 150 * area, "the nearest one's arrow is drawn (" + std::to_string(n) + " gold pixels)", {static_cast<double>(n), 0, 0});
        // The tip side is filled, beside the tip is not, the back corners are: it points the way.
        const float a = plan.arrows[0].angleDeg * sr::kDeg2Rad;
        // The angle runs counter-clockwise from the right, while rows count downwards, hence the
        // minus. At 90 degrees d is (0, -1), up on the screen, and nrm, a quarter turn from it, is
        // (1, 0).
        const sr::Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f}, d{std::cos(a), -std::sin(a)}, nrm{-d.y, d.x};
        // Taken from the shorter side, so the points stay inside the rectangle whichever way the
        // arrow turns. In one of 40 by 40 pixels k is 12.
        const float k = std::min(r.w, r.h) * 0.3f;
        // Three points that together fix the direction: the tip is filled, a point as far forward
        // but to the side is not, and a back corner is. An arrow turned the other way would fill
        // the side point and fail.
        const sr::Vec2 tip = c + d * k, besideTip = c + d * k + nrm * k, wing = c - d * k * 0.9f + nrm * k * 0.6f;
        expect(gold(pixelAt(img, tip.x, tip.y, 1)), "its tip points towards the target", pixelAt(img, tip.x, tip.y, 1));
        expect(!gold(pixelAt(img, besideTip.x, besideTip.y, 1)), "beside the tip is clear", pixelAt(img, besideTip.x, besideTip.y, 1));
        expect(gold(pixelAt(img, wing.x, wing.y, 1)), "its back spreads behind", pixelAt(img, wing.x, wing.y, 1));
        const sr::Rect label = rectOf(world, "TargetGuidance Arrow 0 Distance", W, H);
        const long text = countPixels(img, label, gold);
        expect(text > 30 * area, "with its distance beside it (" + std::to_string(text) + " pixels)", {static_cast<double>(text), 0, 0});
        // An arrow for a target out of view sits near the edge, where a wrong inset would cut it
        // off.
        expect(r.x >= 0 && r.y >= 0 && r.x + r.w <= W && r.y + r.h <= H, "and stays on the screen", {r.x, r.y, 0});
    }

    // The first popup; the kill is the one event here that pays, so its money appears in it.
    const sr::Rect pop = rectOf(world, "MoneyPopups 0", W, H);
    const long popText = countPixels(img, pop, gold);
    expect(popText > 40 * area, "the kill's money rises where it stood (" + std::to_string(popText) + " pixels)",
           {static_cast<double>(popText), 0, 0});
    sr::scenes::View view;
    sr::scenes::View::of(world, view);
    // Projects the remembered place with the camera as it is now, since the aircraft has flown on
    // after the kill.
    const sr::scenes::ScreenPoint at = sr::scenes::project(view, battleDriver->blastAt);
    // From a range of -1 to 1 with y up to pixels with y down: x = 0 falls on the middle column, y
    // = 1 on the top row.
    const float bx = (at.ndc.x * 0.5f + 0.5f) * static_cast<float>(W), by = (0.5f - at.ndc.y * 0.5f) * static_cast<float>(H);
    const float reach = static_cast<float>(H) * 0.12f;
    // Looks in a square around the projected point with sides of 24 % of the picture's height,
    // wide enough for smoke and drift. The place has to be in view as well, or the count would
    // mean nothing.
    const long fire = countPixels(img, {bx - reach, by - reach, 2 * reach, 2 * reach},
                                  [](const Color& c) { return c.r > 225 && c.g > 120 && c.b < 150 && c.r > c.b + 80; });
    expect(at.inView && fire > 120, "its blast burns there (" + std::to_string(fire) + " fire pixels)", {static_cast<double>(fire), bx, by});

    // The vignette: the edges take the red, the middle keeps what it showed before the hit.
    const Color edgeBefore = mean(beforeHit, 0, H * 45 / 100, W * 2 / 100, H * 55 / 100);
    // A strip of the outermost 2 % at the left edge, half way up, where no widget is expected and
    // the vignette is strongest.
    const Color edge = mean(img, 0, H * 45 / 100, W * 2 / 100, H * 55 / 100);
    // Three conditions: red leads green, red has hardly dropped, and green has clearly fallen
    // since the earlier capture. Earth that was reddish already would meet the first but not the
    // last.
    expect(edge.r > edge.g + 60 && edge.r > edgeBefore.r - 5 && edge.g < edgeBefore.g - 40, "a hit reddens the screen's edge", edge);
    const Color middleBefore = mean(beforeHit, W * 40 / 100, H * 20 / 100, W * 60 / 100, H * 30 / 100);
    const Color middle = mean(img, W * 40 / 100, H * 20 / 100, W * 60 / 100, H * 30 / 100);
    // Compares how far red leads green in the two frames, not the colours themselves, because the
    // view has moved on between them.
    expect(middle.r - middle.g < middleBefore.r - middleBefore.g + 20, "and leaves the middle of the view clear", middle);
}

// The crash shot shows the burning wreck with no panel; then the defeat panel comes with its
// cause and the results card.
void checkDefeat(sr::World& world, const Image& img, const Image& duringShot) {
    // Uses two pictures: duringShot, taken ten frames after control was handed over and the
    // missile struck, and img, the end of the run, when the panel has to be up.
    const int W = img.w, H = img.h;
    const double area = std::pow(sr::UIRect::scaleFor(W, H), 2.0);
    const long fire = countPixels(duringShot, {W * 0.25f, H * 0.25f, W * 0.5f, H * 0.5f},
                                  [](const Color& c) { return c.r > 200 && c.g > 90 && c.r > c.b + 70; });
    expect(fire > 300, "the crash shot looks at the burning wreck (" + std::to_string(fire) + " fire pixels)", {static_cast<double>(fire), 0, 0});
    const Color shotMiddle = mean(duringShot, W * 40 / 100, H * 45 / 100, W * 60 / 100, H * 55 / 100);
    const Color panelMiddle = mean(img, W * 40 / 100, H * 45 / 100, W * 60 / 100, H * 55 / 100);
    // The panel is known to cover the middle at the end, so a middle that looks clearly different
    // during the shot had no panel over it.
    expect(colourDistance(shotMiddle, panelMiddle) > 40, "with no panel over it until the shot ends", shotMiddle);
    const BattleManager* gm = BattleManager::instance.get();
    // Entry 2 of the list is the defeat panel. The size is tested first, so a scene with fewer
    // panels fails the check instead of reading past the end.
    const bool shown = gm && gm->PlayModeUI.size() > 2 && gm->PlayModeUI[2]->activeSelf();
    expect(shown, "then the defeat panel shows", {0, 0, 0});
    const sr::Rect cause = rectOf(world, "DefeatPanel Box Cause", W, H);
    const long words = countPixels(img, cause, [](const Color& c) { return c.r > 200 && c.g > 160 && c.b > 150; });
    expect(words > 80 * area, "with the cause under its title (" + std::to_string(words) + " pixels)", {static_cast<double>(words), 0, 0});
    // The width test comes first for a card that is missing: its rectangle of zeros would
    // otherwise count as lying on the screen.
    const sr::Rect card = rectOf(world, "DefeatPanel Box Results", W, H);
    expect(card.w > 0 && card.x >= 0 && card.y >= 0 && card.x + card.w <= W && card.y + card.h <= H,
           "the results card lies on the screen", {card.x, card.y, card.y + card.h});
    const long figures = countPixels(img, card, [](const Color& c) { return c.r > 190 && c.g > 190 && c.b > 190; });
    expect(figures > 50 * area, "and shows its figures (" + std::to_string(figures) + " white pixels)", {static_cast<double>(figures), 0, 0});
    // Captions are told from the white figures by their blue tint, blue at least 10 ahead of red.
    const long captions = countPixels(img, card, [](const Color& c) { return c.b > 150 && c.b > c.r + 10 && c.g > 140; });
    expect(captions > 100 * area, "under their captions (" + std::to_string(captions) + " pixels)", {static_cast<double>(captions), 0, 0});
    const sr::Rect retry = rectOf(world, "Restart", W, H);
    // Compares the lower edge of the button with the upper edge of the card, with a pixel to spare
    // for rounding.
    expect(retry.y + retry.h <= card.y + 1, "below the buttons, not over them", {retry.y + retry.h, card.y, 0});
}

// ---- the battle's own HUD over the demo's world, at any shape ---------------------------------

void buildBattleHud(sr::World& world) {
    // The demo's own HUD is switched off, or its widgets would lie under the battle's and spoil
    // the pixel counts.
    sr::scenes::DemoSceneOptions o;
    o.hud = false;
    sr::scenes::buildDemoScene(world, o);
    sr::scenes::buildHud(world);
}

// The rows of a rect that hold glyph pixels (bright, or the gold of the money), top to bottom.
int inkHeight(const Image& img, const sr::Rect& r, const std::function<bool(const Color&)>& ink) {
    int first = -1, last = -1;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.h, static_cast<int>(r.y + r.h)); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.w, static_cast<int>(r.x + r.w)); ++x) {
            const unsigned char* p = &img.rgb[(static_cast<std::size_t>(y) * img.w + x) * 3];
            if (ink({static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])})) {
                if (first < 0) first = y;
                last = y;
                // One hit settles a row, so the rest of it is skipped.
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

void checkBattleHud(sr::World& world, const Image& img) {
    const int W = img.w, H = img.h;
    // The two ends of the outline test: near-white for the letters and near-black for the rim. Sky
    // meets neither, so what lies behind the text does not disturb the counts.
    auto white = [](const Color& c) { return c.r > 225 && c.g > 225 && c.b > 225; };
    auto dark = [](const Color& c) { return c.r < 45 && c.g < 50 && c.b < 60; };
    // The labels over the sky carry a dark outline around their white letters.
    for (const char* name : {"EnemyIndicator Label", "LevelIndicator", "HealthIndicator Label", "chanceIndicator"}) {
        const sr::Rect r = rectOf(world, name, W, H);
        // Thin letters have about as much rim as ink, so a rim of more than half the ink shows an
        // outline all round, while a few dark pixels of the scene behind do not. The first
        // condition keeps an empty label from passing.
        const long ink = countPixels(img, r, white), rim = countPixels(img, r, dark);
        expect(ink > 20 && rim > ink / 2, std::string(name) + " is outlined (" + std::to_string(ink) + " / " +
                                              std::to_string(rim) + ")",
               {static_cast<double>(ink), static_cast<double>(rim), 0});
    }
    // The money has its coin: a gold disc left of the number.
    const sr::Rect coin = rectOf(world, "MoneyIcon", W, H);
    // Sampled a quarter of the way across, between the coin's rim and whatever is drawn at its
    // centre.
    const Color face = pixelAt(img, coin.x + coin.w * 0.25f, coin.y + coin.h * 0.5f, 1);
    expect(face.r > 200 && face.g > 150 && face.b < 110, "the money has a gold coin", face);
    // "ESC" sits whole under the pause button, none of it on the button.
    const sr::Rect pause = rectOf(world, "Pause", W, H), esc = rectOf(world, "Pause Key", W, H);
    expect(esc.y >= pause.y + pause.h, "ESC starts below the pause button", {esc.y, pause.y + pause.h, 0});
    // The position alone would pass with an invisible caption, so some of its pale letters must be
    // found too.
    expect(countPixels(img, esc, [](const Color& c) { return c.r > 180 && c.g > 195 && c.b > 215; }) > 10,
           "and is drawn there", {0, 0, 0});
    // The ITEMS caption is no button: no button's blue behind it.
    const sr::Rect items = rectOf(world, "someLuckyButtons Items", W, H);
    const long blue = countPixels(img, items, [](const Color& c) { return c.b > 150 && c.b > c.r + 80 && c.g < 160; });
    // Less than a tenth of the caption's area may have the button blue, which leaves room for sky
    // that shows through.
    expect(blue < items.w * items.h * 0.1, "ITEMS is a caption, not a button (" + std::to_string(blue) + " blue)", {0, 0, 0});
    // Letters of 12 pixels or more: capitals of the gauges' 18 px captions stand at least
    // 9 pixels tall at any shape (held upright they were 7).
    const int caps = inkHeight(img, rectOf(world, "HealthIndicator Label", W, H), white);
    expect(caps >= 9, "the gauges' captions read at " + std::to_string(caps) + " px capitals", {static_cast<double>(caps), 0, 0});
    const int targets = inkHeight(img, rectOf(world, "EnemyIndicator Label", W, H), white);
    expect(targets >= 8, "TARGETS DESTROYED reads at " + std::to_string(targets) + " px capitals",
           {static_cast<double>(targets), 0, 0});
}

// The chase camera behind an aircraft with a ridge on the line between them: the camera
// must be drawn short of the ridge, so that the aircraft shows where it would be seen.
constexpr sr::Vec3 kRidgeColour{0.42f, 0.30f, 0.22f};

// The camera's usual place is at height 115, 50 behind the aircraft at 100. Half way along that
// line the height is 107.5, and the ridge, centred at 95 and 30 high, reaches from 80 to 110, so
// it blocks the view unless the camera moves in.
void buildRidge(sr::World& world) {
    static sr::BulletPhysics physics;  // outlives the world, as the game's does
    physics.attach(world);
    world.presented = true;
    BattleState::CurrentPlayMode = 0;
    sr::GameObject* sun = world.create("Sun");
    sun->addComponent<sr::Light>();
    sun->transform().setEulerAngles(sr::Vec3(50.0f, -30.0f, 0.0f));
    // Makes a box that is drawn and collides with the same size, so what hides the aircraft in the
    // picture is also what a ray from the camera meets.
    auto solid = [&world](const char* name, const sr::Vec3& at, const sr::Vec3& size, const sr::Vec3& colour) {
        sr::content::MeshBuilder b;
        b.color(sr::Vec4(colour, 1.0f));
        b.box(sr::Vec3(0.0f), size);
        sr::GameObject* go = world.create(name);
        go->setTag("terrain");
        go->transform().setPosition(at);
        auto* r = go->addComponent<sr::MeshRenderer>();
        r->mesh = b.build(name);
        r->sharedMaterial = std::make_shared<sr::Material>();
        go->addComponent<sr::BoxCollider>()->setSize(size);
    };
    // Centred at -1 with a height of 2, which puts its surface at 0.
    solid("Ground", sr::Vec3(0.0f, -1.0f, 0.0f), sr::Vec3(2000.0f, 2.0f, 2000.0f), sr::Vec3(0.3f, 0.55f, 0.25f));
    // Across the line from the aircraft (at height 100) to the camera 15 up and 50 back.
    solid("Ridge", sr::Vec3(0.0f, 95.0f, -25.0f), sr::Vec3(300.0f, 30.0f, 8.0f), kRidgeColour);

    sr::GameObject* plane = world.create("Player");
    plane->setTag("Player");
    plane->transform().setPosition(sr::Vec3(0.0f, 100.0f, 0.0f));
    auto* model = plane->addComponent<sr::MeshRenderer>();
    model->mesh = sr::content::ModelLibrary::shared().mesh(sr::content::ModelLibrary::playerAircraft().front());
    model->sharedMaterial = std::make_shared<sr::Material>();
    auto* body = plane->addComponent<sr::CapsuleCollider>();
    // A trigger, so the aircraft's own body does not act as a solid obstacle on the line between
    // it and the camera.
    body->setTrigger(true);
    body->setDirection(2);
    body->setRadius(2.0f);
    body->setHeight(10.0f);

    sr::GameObject* holder = world.create("cameraHolder");
    // The holder starts at the aircraft, and the camera hangs from it at a fixed offset. The first
    // frame thus begins in the chase position without a long approach.
    holder->transform().setPosition(plane->transform().position());
    sr::GameObject* cam = world.createChild(*holder, "Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition(sr::Vec3(0.0f, 15.0f, -50.0f));
    // The aircraft is seen atan(15 / 50), or 16.7 degrees, below the horizontal. The camera is
    // tipped 18 degrees, which puts the aircraft slightly above the centre of the picture.
    cam->transform().setLocalEulerAngles(sr::Vec3(18.0f, 0.0f, 0.0f));
    cam->addComponent<sr::Camera>()->fieldOfView = 40.0f;
    // The behaviour sits on the holder and is handed the camera it has to move.
    holder->addComponent<ChaseCamera>()->ca = cam;
}

// If the camera stayed behind the ridge, the block read here would have the ridge's colour. The
// brightness spread is tested as well, because a blank picture would also differ from that colour.
void checkRidge(sr::World&, const Image& img) {
    // The aircraft lies on the camera's line of sight 1.3 degrees above the centre of the view.
    const Color at = mean(img, img.w / 2 - 12, img.h * 46 / 100 - 6, img.w / 2 + 12, img.h * 46 / 100 + 6);
    // From the 0 to 1 scale of materials to the 0 to 255 scale of captures: red 0.42 becomes about
    // 107.
    const Color ridge{kRidgeColour.x * 255.0, kRidgeColour.y * 255.0, kRidgeColour.z * 255.0};
    expect(colourDistance(at, ridge) > 50.0 && lumaDeviation(img) > 12.0, "the aircraft shows in front of the ridge", at);
}

void usage() {
    std::fprintf(stderr, "usage: skyrain_render_check --scene demo|gallery|widgets|hud|menu|workshop|settings|battlekind|browse|confirm|bought|battle|defeat|stats|controller|victory|replay|replay-bombs|ridge [--frames N] [--out FILE.png] [--size WxH] [--quality N] [--no-check]\n");
}

}  // namespace

// Reads the options, builds the chosen scene, opens the window, runs the frames while saving the
// captures some checks need, and then judges the last picture. Beyond the codes named at the top,
// 2 stands for a wrong command line.
int main(int argc, char** argv) {
    std::string scene = "demo", out;
    // 45 frames make 1.5 s. Several checks are timed to that length, while the battle scenes need
    // more and say so. A quality of -1 leaves the world's own level alone.
    int frames = 45, quality = -1;
    bool check = true;
    sr::WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the word after an option and steps i past it. With none left it gives an empty
        // string, which ends as an unknown scene or as a count of 0, raised to 1 for the frames.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--scene") scene = next();
        else if (a == "--frames") frames = std::max(1, std::atoi(next().c_str()));
        else if (a == "--out") out = next();
        else if (a == "--no-check") check = false;
        else if (a == "--quality") quality = std::atoi(next().c_str());
        else if (a == "--size") {
            if (!sr::parseWindowSize(next(), options.width, options.height)) { usage(); return 2; }
        } else { usage(); return 2; }
    }
    // Names that share a builder are grouped here once. A new menu scene needs an entry here, its
    // presses in MenuDriver and a branch among the checks below.
    const bool menuScene = scene == "menu" || scene == "workshop" || scene == "settings" || scene == "battlekind" ||
                           scene == "browse" || scene == "confirm" || scene == "bought" || scene == "stats" ||
                           scene == "controller";
    const bool battleScene = scene == "battle" || scene == "defeat";
    const bool replayScene = scene == "replay" || scene == "replay-bombs";
    // Names are tested before the display, so a misspelt scene reports 2 even on a machine without
    // a screen and is not taken for a skipped run.
    if (scene != "demo" && scene != "gallery" && scene != "widgets" && scene != "hud" && scene != "victory" && scene != "ridge" &&
        !menuScene && !battleScene && !replayScene) {
        usage();
        return 2;
    }
    if (!sr::SdlPlatform::displayAvailable()) {
        std::fprintf(stderr, "no display: run under Xvfb (tests/tools/screenshot_test.sh does)\n");
        return 77;
    }
    // Nothing waits for the screen, and the size stays as asked, so two captures from one run can
    // be compared spot by spot.
    options.vsync = false;
    options.resizable = false;
    // Each frame counts as 1/30 s however long it takes to draw. The frame numbers used by the
    // drivers and the captures thus stand for fixed moments of the game, on a slow machine too.
    options.fixedFrameSeconds = 1.0f / 30.0f;
    options.title = "skyrain render check";

    // Locals are destroyed in reverse order, so what the world points to, this physics and the
    // recorder in battle, is declared before it.
    sr::BulletPhysics physics;  // the victory's battle: outlives the world
    BattleRun battle;
    std::unique_ptr<sr::replay::Viewer> viewer;
    sr::World world;
    // The replay scenes leave this world empty, since the viewer brings its own. The last branch
    // needs no test because unknown names were turned away above.
    if (scene == "demo") sr::scenes::buildDemoScene(world);
    else if (scene == "hud") buildBattleHud(world);
    else if (scene == "ridge") buildRidge(world);
    else if (scene == "gallery") sr::scenes::buildGallery(world);
    else if (menuScene) buildMenu(world, scene);
    else if (battleScene) buildBattleCheck(world, scene);
    else if (scene == "victory") buildVictory(world, battle, physics);
    else if (replayScene) viewer = openReplay(scene);
    else buildWidgets(world);
    // A quality below full scale draws the scene small and stretches it over the window:
    // the same checks then hold for that path.
    if (quality >= 0) world.qualityLevel = quality;

    // Opened after the scene is built, so a long setup such as recording a battle does not happen
    // behind an unresponsive window.
    sr::SdlPlatform platform(options);
    std::string error;
    if (!platform.open(&error)) {
        std::fprintf(stderr, "cannot open the window: %s\n", error.c_str());
        // A window that will not open counts as no display, not as a failed check.
        return 77;
    }
    // Most programs are only built when a frame first needs them: a variant no scene here
    // draws with (another quality level, the clouds, the benchmark's flat baseline) would
    // fail unseen.
    if (scene == "demo" && !platform.buildAllPrograms(error)) {
        std::fprintf(stderr, "a program does not build: %s\n", error.c_str());
        return 1;
    }
    // Frames after the first ten (uploads, warm-up) are timed.
    double timed = 0.0, submit = 0.0, ui = 0.0, sim = 0.0, cpuStart = 0.0;
    // Processor time of every thread (the software rasteriser's workers included): a
    // measure of the frame's work that other programs on the machine disturb less than
    // wall time.
    auto cpuMs = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        // User and system time together, seconds and microseconds both brought to milliseconds.
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    int counted = 0;
    Image beforeFade;
    for (int f = 0; f < frames; ++f) {
        // Starts at the same frame as the timing below, so the processor time is divided by the
        // frames it belongs to.
        if (f == 10) cpuStart = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const auto s0 = std::chrono::steady_clock::now();
        if (viewer) {
            // The viewer runs its worlds and draws them through the platform itself, which is why
            // endFrame is left out for it below. Any outcome but Watching ends the loop.
            if (viewer->frame(platform) != sr::replay::Viewer::Outcome::Watching) break;
        } else {
            // A false return ends the run early. Captures planned for later frames are then
            // missing, which the checks below report for the scenes that need them.
            if (!platform.beginFrame(world)) break;
            world.frame(platform.frameSeconds());
        }
        const auto s1 = std::chrono::steady_clock::now();
        if (!viewer) platform.endFrame(world);
        if (f >= 10) {
            // For a viewer this span covers its whole frame, drawing included, so its "world"
            // figure cannot be compared with that of the other scenes.
            sim += std::chrono::duration<double, std::milli>(s1 - s0).count();
            ui += platform.stats().uiMs;
            timed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            submit += platform.stats().submitMs;
            ++counted;
        }
        // The end of frame 25 is about 0.87 s in, shortly before the fade begins at 1 s.
        if (scene == "widgets" && f == 25) platform.capture(beforeFade.rgb, beforeFade.w, beforeFade.h);
        // Just before the hit (battle), half way through the crash shot (defeat).
        if (scene == "battle" && f == kBattleUnlockFrame + 6) platform.capture(beforeFade.rgb, beforeFade.w, beforeFade.h);
        // Taken after endFrame like the others, so the capture holds the finished frame with its
        // UI.
        if (scene == "defeat" && f == kBattleUnlockFrame + 10) platform.capture(beforeFade.rgb, beforeFade.w, beforeFade.h);
    }
    const sr::FrameStats& st = platform.stats();
    std::printf("%s on %s: %dx%d, %d draw calls (+%d UI), %d meshes drawn, %d culled, %lld triangles, %d particles\n",
                scene.c_str(), platform.rendererName().c_str(), platform.drawableWidth(), platform.drawableHeight(),
                st.drawCalls, st.uiDrawCalls, st.meshInstances, st.culled, st.triangles, st.particles);
    // A run of ten frames or fewer has nothing timed, and the means would divide by zero.
    if (counted > 0)
        std::printf("frame %.2f ms, world %.2f ms, scene submit %.2f ms, UI %.2f ms, processor %.1f ms (mean of %d frames)\n",
                    timed / counted, sim / counted, submit / counted, ui / counted, (cpuMs() - cpuStart) / counted, counted);
    // Written before the checks, so a failing run leaves its picture behind to look at.
    if (!out.empty() && !platform.screenshot(out)) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    if (!check) return 0;
    Image img;
    // The last frame drawn, read into memory for the checks; the file named by --out is not used
    // for them.
    if (!platform.capture(img.rgb, img.w, img.h)) {
        std::fprintf(stderr, "nothing was drawn\n");
        return 1;
    }
    if (scene == "demo") {
        checkDemo(world, img);
    } else if (scene == "gallery") {
        checkGallery(world, img);
    } else if (scene == "menu") {
        checkMenu(world, img);
    } else if (scene == "workshop") {
        checkWorkshop(world, img);
    } else if (scene == "settings") {
        checkSettings(world, img);
    } else if (scene == "battlekind") {
        checkBattleKind(world, img);
    } else if (scene == "browse") {
        checkBrowse(world, img);
    } else if (battleScene) {
        // An empty capture means the run ended before the frame that should have been saved. The
        // figure printed, 135, is longer than that, because the panel, the money and the blast
        // need their time as well.
        if (beforeFade.rgb.empty()) {
            std::fprintf(stderr, "the %s check needs %d frames\n", scene.c_str(), kBattleUnlockFrame + 60);
            return 1;
        }
        if (scene == "battle") checkBattle(world, img, beforeFade);
        else checkDefeat(world, img, beforeFade);
    } else if (scene == "confirm") {
        checkConfirm(world, img);
    } else if (scene == "bought") {
        checkBought(world, img);
    } else if (scene == "hud") {
        checkBattleHud(world, img);
    } else if (scene == "stats") {
        checkStats(world, img);
    } else if (scene == "controller") {
        checkController(world, img);
    } else if (scene == "victory") {
        checkVictory(world, img);
    } else if (replayScene) {
        // The viewer exists whenever this branch is reached, since both replay names open one.
        checkReplay(*viewer, scene, img);
    } else if (scene == "ridge") {
        checkRidge(world, img);
    } else if (frames < 45 || beforeFade.rgb.empty()) {
        std::fprintf(stderr, "the widgets check needs its 45 frames\n");
        return 1;
    } else {
        // The earlier capture shows the widgets undimmed, and the last picture is needed only to
        // measure the fade against it.
        checkWidgets(world, beforeFade);
        checkFade(beforeFade, img);
    }
    // Any number of failed checks gives 1, so a count that is a multiple of 256 cannot be cut to 0
    // by the shell.
    return failures == 0 ? 0 : 1;
}
