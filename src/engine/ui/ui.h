#pragma once

// The interface toolkit: a small retained-mode interface on the canvas, built from components on
// scene objects.
//
// Canvas units are reference pixels (x right, y down, origin at the window's top-left; see
// render.h). Every interface object carries a RectTransform that places its rectangle inside
// its parent's rectangle; the root of a tree carries a UICanvas whose rectangle is the whole
// canvas. Anchors and pivots follow the canvas's axes: (0, 0) is the parent's top-left corner,
// (1, 1) its bottom-right corner, and a positive anchoredPosition.y moves down.
//
// Graphics (UIImage, UILabel) are Renderers in Canvas space, so RenderSystem draws them with
// everything else. CanvasGroup fades, blocks or disables the interaction of a whole subtree.
// The EventSystem turns the pointer (mouse and touches) and the navigation input its owner gives
// it (moves, submit, cancel) into events sent to the components of the
// objects under the pointer or of the selected object: any component that implements one of
// the handler interfaces (ui_events.h) receives them.
//
// The toolkit is split by part: ui_events.h (event data and handler interfaces), ui_graphic.h
// (rect transforms, layout, canvases, graphics, canvas groups), ui_selectable.h (selectables,
// buttons, navigation scopes), ui_scroll.h (scroll views) and ui_event_system.h. This header
// includes them all, for code that uses the toolkit as a whole.

#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_scroll.h"
#include "engine/ui/ui_selectable.h"
