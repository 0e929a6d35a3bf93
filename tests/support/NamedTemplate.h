#pragma once
// A template with just a name and, if given, a build step: copies told apart by name.
#include <functional>
#include <string>
#include <utility>

#include "core/GameObject.h"
#include "core/Template.h"

namespace sr::test {

inline Template named(const std::string& name, std::function<void(GameObject&)> build = {}) {
    Template t;
    t.name = name;
    t.build = std::move(build);
    return t;
}

}  // namespace sr::test
