#pragma once
// The game's default progress record (the aircraft on the workshop stand, their prices, the
// upgrade tables and the workshop's bar scales) and the one-time registration of the game's
// content that the app performs at start-up.
#include "progress/ProgressRecord.h"

namespace sr::content {

/// The record a first run starts from: four aircraft, aircraft 0 owned and selected, no money.
ProgressData defaultRecord();

/// Registers the default record with the start menu (and any other one-time content set-up).
/// Call once at start-up, before a scene is loaded.
void registerGameContent();

}  // namespace sr::content
