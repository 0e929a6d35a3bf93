/*
 * Keeps one process-wide list of state parts and runs their callbacks in the order of
 * registration. saveAll() and loadAll() carry bytes out and back, matched by name, while holdAll()
 * covers values outside those bytes and hash() digests the bytes.
 */
#include "replay/GameState.h"

#include <algorithm>

#include "replay/Bytes.h"

namespace sr::replay {

namespace {

std::vector<StatePart>& parts() {
    static std::vector<StatePart> list;
    return list;
}

}  // namespace

void GameState::add(StatePart part) {
    auto& list = parts();
    const auto it = std::find_if(list.begin(), list.end(), [&](const StatePart& p) { return p.name == part.name; });
    // Replaced in place: the order of the parts decides the hash, so moving one to the end would
    // change it.
    if (it != list.end()) *it = std::move(part);
    else list.push_back(std::move(part));
}

void GameState::clear() { parts().clear(); }

SavedParts GameState::saveAll() {
    SavedParts out;
    // A part without a save callback still gets an entry, so loadAll() does not report it missing.
    for (const StatePart& p : parts()) out.emplace_back(p.name, p.save ? p.save() : std::string());
    return out;
}

std::vector<std::string> GameState::loadAll(const SavedParts& saved) {
    std::vector<std::string> missing;
    for (const StatePart& p : parts()) {
        const auto it = std::find_if(saved.begin(), saved.end(), [&](const auto& s) { return s.first == p.name; });
        if (it == saved.end()) missing.push_back(p.name);
        else if (p.load) p.load(it->second);
    }
    return missing;
}

std::function<void()> GameState::holdAll() {
    std::vector<std::function<void()>> back;
    for (const StatePart& p : parts())
        if (p.hold) back.push_back(p.hold());
    return [back = std::move(back)] {
        for (const auto& b : back)
            if (b) b();
    };
}

std::uint64_t GameState::hash(std::uint64_t h) {
    for (const StatePart& p : parts()) {
        if (!p.save) continue;
        const std::string bytes = p.save();
        h = fnv1a(bytes.data(), bytes.size(), h);
    }
    return h;
}

}  // namespace sr::replay
