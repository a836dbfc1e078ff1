// The event system: selection, pointer raycasts and their events, keyboard and controller
// navigation.

#include <algorithm>
#include <cmath>

#include "engine/runtime/engine.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_selectable.h"

namespace qm {

// Rides on every object the event system refers to, so that it forgets the object when it is
// destroyed (the object's memory goes at the end of that frame).
class EventSystem::Tracker final : public Component {
 public:
  explicit Tracker(EventSystem* owner) : owner_(owner) {}
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;
  // Covers a tracker that goes away without OnDestroy; when both run, the second Detach finds no
  // owner and returns.
  ~Tracker() override { Detach(); }
  void OnDestroy() override { Detach(); }
  EventSystem* owner() const { return owner_; }
  // Cuts the link when the event system goes first, so a tracker left on a living object no longer
  // calls into it.
  void Orphan() { owner_ = nullptr; }

 private:
  void Detach() {
    if (owner_ == nullptr) return;
    // The owner is cleared before anything else, so a repeated call does nothing.
    EventSystem* owner = std::exchange(owner_, nullptr);
    owner->Forget(&object());
    std::erase(owner->trackers_, this);
  }
  EventSystem* owner_;
};

namespace {
// Enabled event systems in the order they were enabled. The last one is current, and disabling it
// hands the role back to the one before.
std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

// Positive y means up here, unlike canvas coordinates. The larger axis wins and a tie goes to the
// vertical: (-0.8, 0.3) is Left, (0.5, 0.5) is Up.
MoveDirection DirectionOf(Vec2 v) {
  if (v.x == 0.0f && v.y == 0.0f) return MoveDirection::None;
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}
}  // namespace

EventSystem::~EventSystem() {
  for (Tracker* t : trackers_) t->Orphan();
}

EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::Awake() { WantUpdate(); }
void EventSystem::OnEnable() { Systems().push_back(this); }
void EventSystem::OnDisable() { std::erase(Systems(), this); }
// Orphaned trackers no longer remove themselves from trackers_, so the list must be emptied here;
// otherwise the destructor could walk trackers that are already gone.
void EventSystem::OnDestroy() {
  for (Tracker* t : trackers_) t->Orphan();
  trackers_.clear();
  selected_ = nullptr;
  pointers_.clear();
  pendingTracks_.clear();
}
void EventSystem::Update() { Process(); }

// ---- References --------------------------------------------------------------------------------

template <class Handler, class Data, class F>
bool EventSystem::Dispatch(SceneObject* object, Data& eventData, F&& f) {
  if (object == nullptr || object->destroyed()) return false;
  // Cleared for every dispatch, so that afterwards the flag speaks only for the handlers of this
  // event.
  eventData.used = false;
  eventData.eventSystem = this;
  // A depth, not a flag: a handler may change the selection, which dispatches again. Only the
  // outermost call, back at 0, adds the postponed trackers.
  ++dispatching_;
  const bool any = ui_events::Execute<Handler>(*object, eventData, f);
  if (--dispatching_ == 0 && !pendingTracks_.empty()) {
    // Components are added only now: not while a handler walks its object's components.
    for (size_t i = 0; i < pendingTracks_.size(); ++i) Track(pendingTracks_[i]);
    pendingTracks_.clear();
  }
  return any;
}

void EventSystem::Track(SceneObject* object) {
  if (object == nullptr) return;
  // An object can be destroyed between being queued and being tracked. A tracker added now would
  // be too late, so its references are dropped directly.
  if (object->destroyed()) {
    Forget(object);
    return;
  }
  bool known = false;
  // Each event system needs its own tracker on the object, so one that belongs to another system,
  // or was orphaned, does not count.
  object->ForEachComponent<Tracker>([&](const Tracker& t) { known = known || t.owner() == this; });
  if (known) return;
  if (dispatching_ > 0) {
    // The same object may be queued twice; the check above runs again for each entry when the
    // queue is worked off.
    pendingTracks_.push_back(object);
    return;
  }
  trackers_.push_back(&object->Add<Tracker>(this));
}

// Clears the references silently: no OnDeselect, OnPointerExit or OnPointerUp is sent. Code that
// calls handlers relies on this, comparing its Pointer fields again afterwards to learn whether an
// object survived.
void EventSystem::Forget(SceneObject* object) {
  if (selected_ == object) selected_ = nullptr;
  for (Pointer& p : pointers_) {
    PointerEventData& d = p.data;
    for (SceneObject** ref :
         {&d.selectedObject, &d.pointerEnter, &d.rawPointerPress, &d.pointerPress, &d.pointerDrag, &p.hovered}) {
      if (*ref == object) *ref = nullptr;
    }
  }
}

// ---- Selection ---------------------------------------------------------------------------------

void EventSystem::SetSelectedGameObject(SceneObject* object) {
  // A handler of OnDeselect or OnSelect that sets the selection itself is ignored, which keeps the
  // two events paired and prevents recursion.
  if (selecting_) return;
  if (object != nullptr && object->destroyed()) object = nullptr;
  if (object == selected_) return;
  selecting_ = true;
  if (SceneObject* old = selected_) {
    BaseEventData e;
    e.selectedObject = old;
    Dispatch<IDeselectHandler>(old, e, [&](IDeselectHandler& h) { h.OnDeselect(e); });
  }
  // OnDeselect has run with the old object still selected; OnSelect will see the new one. If the
  // OnDeselect handler destroyed the new object, Track forgets it, leaving nothing selected, and
  // Dispatch skips it.
  selected_ = object;
  Track(object);
  if (object != nullptr) {
    BaseEventData e;
    e.selectedObject = object;
    Dispatch<ISelectHandler>(object, e, [&](ISelectHandler& h) { h.OnSelect(e); });
  }
  selecting_ = false;
}

// ---- Raycasts ----------------------------------------------------------------------------------

Vec2 EventSystem::ScreenToCanvas(Vec2 pixel) const {
  return settings == nullptr ? pixel : settings->canvas.ScreenToCanvas(pixel, settings->viewport);
}

// Visits a parent before its children, so ranked_ fills in tree order. An inactive object hides
// its whole subtree. The order is passed by value: an enabled nested canvas changes it for itself
// and its descendants, not for its siblings.
void EventSystem::Collect(const SceneObject& object, int32_t order, Vec2 point) const {
  if (object.destroyed() || !object.activeSelf()) return;
  bool passThrough = false;
  object.ForEachComponent<Component>([&](Component& c) {
    if (!c.enabled()) return;
    if (auto* canvas = dynamic_cast<UICanvas*>(&c)) order = canvas->sortingOrder;
    if (auto* group = dynamic_cast<CanvasGroup*>(&c); group != nullptr && !group->blocksRaycasts) passThrough = true;
  });
  // A group that lets raycasts through removes its own object's graphics as well as everything
  // below it.
  if (passThrough) return;
  object.ForEachComponent<UIGraphic>([&](UIGraphic& g) {
    const bool target =
        g.raycastTarget || std::binary_search(selectableGraphics_.begin(), selectableGraphics_.end(), &g);
    // The offset shifts a graphic within its canvas's order: order 10 with offset 2 ranks as 12.
    if (target && g.IsActiveAndEnabled() && g.HitTest(point)) ranked_.emplace_back(order + g.sortingOffset, &g);
  });
  for (const SceneObject* child : object.children()) Collect(*child, order, point);
}

void EventSystem::RaycastAll(Vec2 canvasPoint, std::vector<UIGraphic*>& out) const {
  out.clear();
  ranked_.clear();
  // A button takes the pointer on its own picture, whatever that picture's flag says; labels and
  // decorations on it or over it only do when they are raycast targets themselves.
  selectableGraphics_.clear();
  for (const Selectable* s : Selectable::allSelectables()) {
    // The list of selectables is shared between engines, so those of another engine are left out.
    if (s->targetGraphicTakesPointer && s->targetGraphic != nullptr && &s->engine() == &engine() &&
        s->IsActiveAndEnabled()) {
      selectableGraphics_.push_back(s->targetGraphic);
    }
  }
  // Collect looks graphics up with a binary search, which needs this order.
  std::sort(selectableGraphics_.begin(), selectableGraphics_.end());
  UICanvas::RootCanvases(engine(), canvases_);
  for (const UICanvas* c : canvases_) Collect(c->object(), c->sortingOrder, canvasPoint);
  // Draw order: ascending sorting order, then tree order; the topmost is drawn last.
  std::stable_sort(ranked_.begin(), ranked_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Read backwards to put the topmost first: A at 0, B at 5 and C at 0 sort to A, C, B and come
  // out as B, C, A.
  for (size_t i = ranked_.size(); i-- > 0;) out.push_back(ranked_[i].second);
}

SceneObject* EventSystem::Raycast(Vec2 canvasPoint) const {
  RaycastAll(canvasPoint, hits_);
  return hits_.empty() ? nullptr : &hits_.front()->object();
}

SceneObject* EventSystem::RaycastScreen(Vec2 screenPosition) const { return Raycast(ScreenToCanvas(screenPosition)); }

// Answers from the pointer's last processed raycast, and false for an id not being followed; the
// overload taking a position casts anew.
bool EventSystem::IsPointerOverUI(int64_t pointerId) const {
  for (const Pointer& p : pointers_) {
    if (p.data.pointerId == pointerId) return p.over;
  }
  return false;
}

bool EventSystem::IsPointerOverUI(Vec2 screenPosition) const { return RaycastScreen(screenPosition) != nullptr; }

// ---- Pointer -----------------------------------------------------------------------------------

EventSystem::Pointer& EventSystem::PointerFor(int64_t id) {
  for (Pointer& p : pointers_) {
    if (p.data.pointerId == id) return p;
  }
  // Adding an element may move the others, so a Pointer reference obtained earlier must not be
  // used after this. Process therefore hands on an index.
  Pointer& p = pointers_.emplace_back();
  p.data.pointerId = id;
  return p;
}

void EventSystem::Hover(Pointer& p, SceneObject* over) {
  if (over == p.hovered) return;
  SceneObject* oldHandler = ui_events::FindHandler<IPointerExitHandler>(p.hovered);
  SceneObject* newHandler = ui_events::FindHandler<IPointerEnterHandler>(over);
  // Stored before the handlers run, so that Forget can clear it if one of them destroys the
  // object.
  p.hovered = over;
  Track(over);
  // Moving between two objects that share a handler, such as parts of one button, raises neither
  // exit nor enter.
  if (oldHandler == newHandler) return;
  Track(newHandler);
  Dispatch<IPointerExitHandler>(oldHandler, p.data, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
  Dispatch<IPointerEnterHandler>(newHandler, p.data, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
}

void EventSystem::Press(Pointer& p, SceneObject* over) {
  PointerEventData& d = p.data;
  d.pressPosition = d.position;
  // Kept in screen pixels beside the canvas position, because the drag threshold is measured in
  // pixels.
  p.pressScreenPosition = d.screenPosition;
  d.eligibleForClick = true;
  d.dragging = false;
  d.rawPointerPress = over;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
  p.pressed = true;
  Track(over);

  // A press on anything that does not take the selection clears it; a selectable selects itself.
  SceneObject* selectTarget = ui_events::FindHandler<ISelectHandler>(over);
  if (deselectOnBackgroundPress && selectTarget != selected_) SetSelectedGameObject(nullptr);

  SceneObject* press = ui_events::FindHandler<IPointerDownHandler>(over);
  SceneObject* drag = ui_events::FindHandler<IDragHandler>(over);
  // An object that only takes clicks still becomes pointerPress, since Release clicks only what
  // was pressed.
  if (press == nullptr) press = ui_events::FindHandler<IPointerClickHandler>(over);
  Track(press);
  Track(drag);
  // Set before the handlers run: one that destroys an object has it forgotten here too.
  d.pointerPress = press;
  d.pointerDrag = drag;
  Dispatch<IPointerDownHandler>(press, d, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void EventSystem::Drag(Pointer& p) {
  PointerEventData& d = p.data;
  if (d.pointerDrag == nullptr) return;
  if (!d.dragging) {
    // Measured from the press point, not from the last frame. With a threshold of 10, a move of 6
    // across and 8 down is exactly 10 and starts the drag.
    if (Distance(d.screenPosition, p.pressScreenPosition) < dragThreshold) return;
    d.dragging = true;
    Dispatch<IBeginDragHandler>(d.pointerDrag, d, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    // Dragging takes the press away from a button inside the dragged view.
    if (d.pointerPress != nullptr && d.pointerPress != d.pointerDrag) {
      // Emptied before the handler runs, so Release sends no second OnPointerUp and no click. When
      // the pressed object is itself the dragged one, it keeps its press and can still be clicked.
      SceneObject* press = std::exchange(d.pointerPress, nullptr);
      Dispatch<IPointerUpHandler>(press, d, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
    }
  }
  // Checked again because the handlers above may have destroyed the dragged object. The frame that
  // begins a drag also sends its first OnDrag.
  if (d.dragging && d.pointerDrag != nullptr) {
    Dispatch<IDragHandler>(d.pointerDrag, d, [&](IDragHandler& h) { h.OnDrag(d); });
  }
}

void EventSystem::Release(Pointer& p, SceneObject* over, bool allowClick) {
  PointerEventData& d = p.data;
  p.pressed = false;
  SceneObject* press = d.pointerPress;
  SceneObject* drag = d.dragging ? d.pointerDrag : nullptr;
  const bool eligible = d.eligibleForClick;
  // Looked up before OnPointerUp, whose handler may rearrange the scene.
  SceneObject* clickTarget = allowClick ? ui_events::FindHandler<IPointerClickHandler>(over) : nullptr;
  Dispatch<IPointerUpHandler>(press, d, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // A click needs press and release to resolve to the same object, no drag that took the press
  // away, and an object that outlived its OnPointerUp.
  if (press != nullptr && press == clickTarget && eligible && d.pointerPress == press) {
    Dispatch<IPointerClickHandler>(press, d, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (drag != nullptr && d.pointerDrag == drag) {
    Dispatch<IEndDragHandler>(drag, d, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  }
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.rawPointerPress = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
}

void EventSystem::ProcessPointer(size_t index, Vec2 screenPosition, bool down, bool up, bool touch, float wheel) {
  Pointer* p = &pointers_[index];
  const Vec2 position = ScreenToCanvas(screenPosition);
  // A new pointer has no earlier position, so its first delta is zero instead of a jump from the
  // origin.
  p->data.delta = p->fresh ? Vec2{} : position - p->data.position;
  p->fresh = false;
  p->data.position = position;
  p->data.screenPosition = screenPosition;
  p->data.selectedObject = selected_;
  p->data.button = MouseButton::Left;
  p->data.scrollDelta = wheel;
  p->data.clickCount = touch ? 1 : std::max(pointer->clickCount, 1);
  SceneObject* over = Raycast(position);
  p->over = over != nullptr;
  p->data.pointerEnter = over;

  // A lifted finger enters nothing new; its hover ends below, after the release has been handled.
  if (!(touch && up)) Hover(*p, over);
  // Down and up within one frame run Press and then Release in the same call, so a quick tap still
  // clicks.
  if (down && !p->pressed) {
    Press(*p, over);
  } else if (p->pressed) {
    Drag(*p);
  }
  if (up && p->pressed) Release(*p, over, true);
  if (touch && up) Hover(*p, nullptr);
  if (wheel != 0.0f) {
    SceneObject* scroll = ui_events::FindHandler<IScrollHandler>(over);
    Dispatch<IScrollHandler>(scroll, p->data, [&](IScrollHandler& h) { h.OnScroll(p->data); });
  }
}

// ---- Frame -------------------------------------------------------------------------------------

void EventSystem::Process() {
  if (pointer != nullptr) {
    for (Pointer& p : pointers_) p.seen = false;
    if (!pointer->touches.empty()) {
      // The platform reports the first finger as the mouse too: touches alone count then.
      for (const Touch& t : pointer->touches) {
        const bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // This first call may add the pointer; the index is taken only once it exists.
        PointerFor(t.fingerId).seen = true;
        const size_t index = static_cast<size_t>(&PointerFor(t.fingerId) - pointers_.data());
        ProcessPointer(index, t.position, t.phase == TouchPhase::Began, up, true, 0.0f);
      }
    } else {
      PointerFor(kMousePointerId).seen = true;
      const size_t index = static_cast<size_t>(&PointerFor(kMousePointerId) - pointers_.data());
      ProcessPointer(index, pointer->mousePosition, pointer->Down(MouseButton::Left), pointer->Up(MouseButton::Left),
                     false, pointer->wheel);
    }
    // Pointers no longer reported (lifted fingers, the mouse while touching) let go.
    for (size_t i = 0; i < pointers_.size();) {
      if (pointers_[i].seen) {
        ++i;
        continue;
      }
      // A pointer that vanished gets its OnPointerUp and any OnEndDrag, but no click. Erasing
      // moves the next pointer into slot i, so i stays.
      if (pointers_[i].pressed) Release(pointers_[i], nullptr, false);
      Hover(pointers_[i], nullptr);
      pointers_.erase(pointers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  ProcessNavigation();
}

// Returns true when the move was consumed, which makes ProcessNavigation skip submit and cancel
// for this frame.
bool EventSystem::SendMove() {
  const Vec2 raw = moveInput ? moveInput() : Vec2{};
  // Letting go resets the count, so the next push moves at once instead of waiting for a repeat.
  if (!(std::max(std::fabs(raw.x), std::fabs(raw.y)) > moveThreshold)) {
    consecutiveMoves_ = 0;
    return false;
  }
  // Unscaled, so navigation keeps repeating while the time scale is 0.
  const double now = engine().time.unscaledTime;
  if (consecutiveMoves_ > 0) {
    // Held: the first repeat waits the repeat delay, the next ones the action rate; a turn while
    // held waits the action rate.
    const bool similar = Dot(raw, lastMoveVector_) > 0.0f;
    const double rate = inputActionsPerSecond > 0.0f ? 1.0 / static_cast<double>(inputActionsPerSecond) : 0.0;
    // With a delay of 0.5 s and 10 actions per second, a held direction moves at about 0, 0.5, 0.6
    // and 0.7 s. A turn of 90 degrees or more waits 0.1 s, and raises the count, so the long delay
    // does not return until release.
    const double wait = similar && consecutiveMoves_ == 1 ? static_cast<double>(repeatDelay) : rate;
    if (now < lastMoveTime_ + wait) return false;
  }
  ++consecutiveMoves_;
  lastMoveTime_ = now;
  lastMoveVector_ = raw;
  AxisEventData e;
  e.moveVector = raw;
  e.moveDir = DirectionOf(raw);
  e.selectedObject = selected_;
  // The move only selects the entry and no OnMove is sent. It counts as consumed even when the
  // scope offers no entry.
  if (const NavigationScope* scope = NavigationScope::Current(engine());
      scope != nullptr && (selected_ == nullptr || !selected_->activeInHierarchy() || !scope->Contains(*selected_))) {
    // A move from outside the panel that holds the navigation (or from nowhere) enters it.
    if (Selectable* entry = scope->EntrySelectable()) SetSelectedGameObject(&entry->object());
    return true;
  }
  if (selected_ == nullptr || !selected_->activeInHierarchy()) return false;
  Dispatch<IMoveHandler>(selected_, e, [&](IMoveHandler& h) { h.OnMove(e); });
  return e.used;
}

void EventSystem::ProcessNavigation() {
  if (!sendNavigationEvents) return;
  if (SendMove()) return;
  // Behind the panel that holds the navigation nothing is submitted or cancelled.
  const bool reachable = selected_ != nullptr && selected_->activeInHierarchy() && NavigationScope::Allows(*selected_);
  // The input is polled before reachable is tested, so it is read even when nothing can receive
  // it.
  if (submitInput && submitInput() && reachable) {
    BaseEventData e;
    e.selectedObject = selected_;
    Dispatch<ISubmitHandler>(selected_, e, [&](ISubmitHandler& h) { h.OnSubmit(e); });
  }
  if (cancelInput && cancelInput()) {
    BaseEventData e;
    // Set by hand because Dispatch, which normally fills it, is skipped when the selection is not
    // reachable.
    e.eventSystem = this;
    e.selectedObject = selected_;
    if (reachable) {
      Dispatch<ICancelHandler>(selected_, e, [&](ICancelHandler& h) { h.OnCancel(e); });
    }
    // Listeners of onCancel are told of every cancel, reachable or not, and start with the flag
    // clear even if the selected object used the event.
    e.used = false;
    onCancel.Raise(e);
  }
}

}  // namespace qm
