#pragma once
// A tree or decoration on a terrain chunk (tag "tree"): pooled, placed by its chunk and
// knocked down by blasts, which leave its effect where it stood.
#include "core/Behaviour.h"
#include "core/Template.h"

class Tree final : public sr::Behaviour {
public:
    sr::TemplateRef MyParticle = nullptr;  ///< the effect shown where the tree falls

    /// Spawns MyParticle from the pool at the tree's position (unrotated, no parent) and
    /// returns the tree to the pool at once.
    void DestroyDecoration();
};
