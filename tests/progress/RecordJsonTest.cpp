#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "progress/RecordJson.h"

namespace {

// The record's file form as a JSON library writes it, keys in field order: what the text
// written without one must match byte for byte.
std::string libraryForm(const ProgressData& r) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    nlohmann::ordered_json aircraft = nlohmann::ordered_json::array();
    for (const AircraftData& a : r.aircraft) {
        nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
        for (const UpgradeData& d : a.upgrades) {
            nlohmann::ordered_json e = nlohmann::ordered_json::object();
            e["ald"] = d.coefficients;
            e["level"] = d.level;
            kinds.push_back(e);
        }
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        p["Saddas"] = kinds;
        p["MyPrice"] = a.price;
        aircraft.push_back(p);
    }
    doc["AllUpgrades"] = aircraft;
    doc["maxValues"] = r.maxValues;
    doc["TotalMoney"] = r.TotalMoney;
    doc["totalPlanesUnlocked"] = r.totalPlanesUnlocked;
    doc["SelectedPlane"] = r.SelectedPlane;
    return doc.dump();
}

}  // namespace

TEST(RecordJson, WritesTheFileFormByteForByte) {
    ProgressData extremes;
    extremes.aircraft = {{{{{INT_MIN, INT_MAX, 0, -1}, INT_MIN}, {{}, 0}}, INT_MAX}, {{}, -7}};
    extremes.maxValues = {INT_MAX, INT_MIN};
    extremes.TotalMoney = INT_MIN;
    extremes.totalPlanesUnlocked = -1;
    extremes.SelectedPlane = INT_MAX;
    ProgressData many;
    for (int i = 0; i < 40; ++i) many.aircraft.push_back({{{{i, 2 * i, 3 * i, -i}, i % 11}}, 100 * i});
    many.maxValues = {1, 2, 3, 4, 5, 6, 7};
    many.TotalMoney = 123456;
    const ProgressData cases[] = {ProgressData{}, extremes, many};
    for (const ProgressData& r : cases) {
        const std::string text = RecordJson::write(r);
        EXPECT_EQ(text, libraryForm(r));
        EXPECT_EQ(RecordJson::read(text), r);
    }
}

// The reader follows the JSON rules a document tree would: of a key given twice the last one
// counts (a bad first value does not spoil a good last one, and the other way round), values
// under keys the record does not know are skipped whatever they hold, and only an object is
// a record.
TEST(RecordJson, ReadsAsAnyJsonReaderWould) {
    struct Case {
        const char* json;
        std::optional<int> money;  // nullopt: not a record
        unsigned keys = 0;
    } cases[] = {
        {R"({"TotalMoney":"lots","TotalMoney":5})", 5, RecordJson::kHasMoney},
        {R"({"TotalMoney":5,"TotalMoney":"lots"})", std::nullopt},
        {R"({"AllUpgrades":[7],"AllUpgrades":[],"TotalMoney":1})", 1, RecordJson::kHasAircraft | RecordJson::kHasMoney},
        {R"({"AllUpgrades":[],"AllUpgrades":[{"Saddas":{}}]})", std::nullopt},
        {R"({"AllUpgrades":[{"Saddas":[{"level":"x","level":2}]}],"TotalMoney":2})", 2,
         RecordJson::kHasAircraft | RecordJson::kHasMoney},
        {R"({"AllUpgrades":[{"Saddas":[{"ald":[1,[2]]}]}]})", std::nullopt},
        {R"({"future":[{"x":[1,{"y":null,"z":[true,"s",1.5]}]}],"TotalMoney":3,"maxValues":[]})", 3,
         RecordJson::kHasMoney | RecordJson::kHasMaxValues},
        {"\xEF\xBB\xBF{\"TotalMoney\":4}", 4, RecordJson::kHasMoney},
        {R"({"TotalMoney":-99999999999,"SelectedPlane":0})", INT_MIN, RecordJson::kHasMoney | RecordJson::kHasSelected},
        {R"([{"TotalMoney":1}])", std::nullopt},
        {"5", std::nullopt},
        {R"("record")", std::nullopt},
        {R"({"TotalMoney":1}{})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        unsigned keys = 0;
        const auto r = RecordJson::read(c.json, &keys);
        ASSERT_EQ(r.has_value(), c.money.has_value());
        if (!r) continue;
        EXPECT_EQ(r->TotalMoney, *c.money);
        EXPECT_EQ(keys, c.keys);
    }
    const auto nested = RecordJson::read(R"({"AllUpgrades":[{"Saddas":[{"level":"x","level":2,"ald":[9],"ald":[1,2]}],"MyPrice":3}]})");
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->aircraft.size(), 1u);
    EXPECT_EQ(nested->aircraft[0].price, 3);
    ASSERT_EQ(nested->aircraft[0].upgrades.size(), 1u);
    EXPECT_EQ(nested->aircraft[0].upgrades[0].level, 2);
    EXPECT_EQ(nested->aircraft[0].upgrades[0].coefficients, (std::vector<int>{1, 2})) << "the last list, not both";
}
