#pragma once
// The model gallery (`skyrain --gallery`): every model of the content library turning on a
// stand, in a grid facing the camera, its name under it. A visual check of the generated
// models and of the renderer; nothing of the game runs in it.
#include "core/World.h"

namespace sr::content {
class ModelLibrary;
}

namespace sr::scenes {

using content::ModelLibrary;

/// Fills `world` with the gallery: a camera, a sun, one turning stand per model of `models`
/// with its name as a UI label, and a title. The meshes stay shared with the library (the
/// library may be destroyed afterwards). Meant for an empty world or a scene builder.
void buildGallery(World& world, const ModelLibrary& models);
/// The same with the program's shared library.
void buildGallery(World& world);

}  // namespace sr::scenes
