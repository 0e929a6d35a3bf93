// The shipped pickup list: the repair kit moves with the level and the battle kind, and a
// copy grants what it shows (its model, its effect).
#include <gtest/gtest.h>

#include <string>

#include "combat/Pickup.h"
#include "content/ModelLibrary.h"
#include "core/Render.h"
#include "core/Prefs.h"
#include "scenes/TargetContent.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

struct Case {
    int level;
    bool attack;
    const char* building;  // entry 3, one of the buildings' four
    const char* vehicle;   // entry 5, one of the vehicles' and aircraft's three
};

TEST(PickupKindsTest, TheRepairKitMovesFromVehiclesToBuildingsWithTheLevel) {
    for (const Case c : {Case{1, true, "SplitBomb", "ForceField"}, Case{4, true, "SplitBomb", "ForceField"},
                         Case{5, true, "SplitBomb", "Health"}, Case{9, true, "SplitBomb", "Health"},
                         Case{10, true, "Health", "ForceField"}, Case{15, true, "Health", "ForceField"},
                         Case{5, false, "SplitBomb", "ForceField"}, Case{9, false, "SplitBomb", "ForceField"},
                         Case{10, false, "Health", "ForceField"}}) {
        EXPECT_EQ(scenes::pickupKind(3, c.level, c.attack), c.building) << c.level << " " << c.attack;
        EXPECT_EQ(scenes::pickupKind(5, c.level, c.attack), c.vehicle) << c.level << " " << c.attack;
        // The rest of the list stands at every level.
        EXPECT_EQ(scenes::pickupKind(1, c.level, c.attack), "NuclearBomb");
        EXPECT_EQ(scenes::pickupKind(7, c.level, c.attack), "Electric");
    }
}

TEST(PickupKindsTest, ACopyGrantsAndShowsTheKindOfItsLevel) {
    test::TempDataDir dir;
    test::TestWorld tw;
    Prefs::setInt("Playmode", 1);
    const auto& list = scenes::pickupTemplates();
    ASSERT_EQ(list.size(), 8u);
    for (const int level : {7, 12}) {
        Prefs::setInt("Level", level);
        for (const std::size_t entry : {std::size_t{3}, std::size_t{5}}) {
            GameObject* go = tw.world.instantiate(*list[entry], Vec3(0.0f), identityQuat());
            const std::string kind(scenes::pickupKind(entry, level, true));
            ASSERT_NE(go->getComponent<Pickup>(), nullptr);
            EXPECT_EQ(go->getComponent<Pickup>()->WhoAmI, kind) << level;
            // A kit carries no timed effect; the force field does.
            EXPECT_EQ(go->getComponent<Pickup>()->PowerUpParticle != nullptr, kind == "ForceField") << level;
            const auto* r = go->getComponentInChildren<MeshRenderer>(true);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->mesh, content::ModelLibrary::shared().mesh(std::string(content::ModelLibrary::pickupModel(kind))))
                << level << " " << kind;
        }
    }
}

}  // namespace
