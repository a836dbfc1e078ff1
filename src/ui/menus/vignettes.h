#pragma once

// The entries' vignettes: one small flat picture per vignette name the catalogue may use (see
// config/library_names.h), each a bird's-eye view of its map with its roads, shops and trees (the
// finale's a view of its skyline), in the palette of the map's pictures. The menu's cards, detail
// panel and Map of the Moment panels show them as UIImage sprites.

#include "engine/draw/draw.h"

namespace qm {

// Registers every name of kVignetteNames.
void RegisterVignetteDrawings(DrawableRegistry& registry);

}  // namespace qm
