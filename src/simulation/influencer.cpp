// Opening, exchanging and closing influencers, and the walkers in their areas. Opening an influencer
// switches its effect on for the walkers already inside and closing switches it off; a type the location
// does not offer (a stored day from another version of the map) is logged and leaves the location empty.

#include "simulation/influencer.h"

#include <algorithm>

#include "config/libraries.h"
#include "engine/runtime/log.h"
#include "simulation/walker.h"

namespace qm {

// Keeps the addresses of the services and of their influencer list without copying them, so both
// must outlive this controller. The browser may be null, but the influencer list may not: Start
// and OpenInfluencer read it without a check.
InfluencerController::InfluencerController(const GameServices& services, IInfluencerBrowser* browser)
    : services_(&services), _influencerBrowserUIController(browser), _influencerConfigs(services.influencerConfigs) {
  _walkers.reserve(64);
}

// The browse state is sized from the number of configs before Init hands it to the view, so the
// view starts from the item count that later presses are checked against.
void InfluencerController::Start() {
  _browse = InfluencerBrowseState(static_cast<int32_t>(_influencerConfigs->size()));
  if (_influencerBrowserUIController != nullptr) _influencerBrowserUIController->Init(_influencerConfigs, _browse);
}

// Gives null when the browsing index is negative or past the end of the configs. Otherwise the
// pointer goes into the shared config list, not to a copy.
const InfluencerConfig* InfluencerController::CurrentlyBrowsedInfluencer() const {
  const int i = _browse.browsingIndex;
  if (i < 0 || static_cast<size_t>(i) >= _influencerConfigs->size()) return nullptr;
  return &(*_influencerConfigs)[static_cast<size_t>(i)];
}

// The first config with this type wins. Its index is set before the walkers are told, so IsOpen()
// and InfluencerType() already answer for the new influencer during ActivateInfluence.
void InfluencerController::OpenInfluencer(InfluencerTypeEnum type) {
  int32_t index = -1;
  for (size_t i = 0; i < _influencerConfigs->size(); ++i) {
    if ((*_influencerConfigs)[i].InfluencerType == type) {
      index = static_cast<int32_t>(i);
      break;
    }
  }
  if (index < 0) {
    // A type this location does not offer (a saved day from another version of the map, say):
    // the location stays empty, plus marker and all.
    const std::string_view name = EnumName(type);
    DebugHelper::LogError(
        "OpenInfluencer ERROR : influencer location " + std::to_string(ID) + " does not offer the influencer type " +
        (name == "?" ? std::to_string(static_cast<int32_t>(type)) : std::string(name)) + "; it stays empty");
    return;
  }
  _addInfluencerVisual.visible = false;
  _currentInfluencerConfigIndex = index;
  _influencerIconSprite = std::string(SpriteLibrary::GetInfluencerIcon(type).value_or(""));
  _influencerIconVisible = true;
  for (size_t i = 0; i < _walkers.size(); ++i) _walkers[i]->ActivateInfluence(this);
}

// The walkers are told first, while InfluencerType() still gives the type being closed; once the
// index is -1 it gives None. They stay attached, so a later opening reaches them again.
void InfluencerController::CloseInfluencer() {
  for (size_t i = 0; i < _walkers.size(); ++i) _walkers[i]->DeActivateInfluence(this);
  _currentInfluencerConfigIndex = -1;
  _influencerIconVisible = false;
  _addInfluencerVisual.visible = true;
}

// Closing first takes the old effect off each attached walker before the new one goes on. If the
// new type is not offered here, the location ends up empty rather than back on its old type.
void InfluencerController::ExchangeInfluencer(InfluencerTypeEnum type) {
  CloseInfluencer();
  OpenInfluencer(type);
}

// Only forgets the walkers: they are not owned here, and no DeActivateInfluence is called on them.
void InfluencerController::ResetAndDetachAllWalkers() {
  while (!_walkers.empty()) _walkers.pop_back();
}

void InfluencerController::SetRadius(float radius) {
  _radius = radius;
  const SceneObject* parent = object().parent();
  // The preview is as wide as the circle's diameter, divided by the parent's scale to cancel it:
  // radius 1.5 under a parent scaled by 2 gives 3 / 2 = 1.5. A zero scale gives 0 instead of a
  // division by zero. The parent's scale is read only here, so a later change to it needs another
  // call.
  const Vec3 s = parent != nullptr ? parent->transform.localScale : Vec3{1.0f, 1.0f, 1.0f};
  _radiusPreviewScale = {s.x != 0.0f ? 2.0f * radius / s.x : 0.0f, s.y != 0.0f ? 2.0f * radius / s.y : 0.0f,
                         s.z != 0.0f ? 1.0f / s.z : 0.0f};
}

// Removes one entry and ignores a walker that is not in the list. AttachWalker does not check for
// duplicates, so a walker attached twice needs two calls.
void InfluencerController::DetachWalker(WalkerController* walker) {
  auto it = std::find(_walkers.begin(), _walkers.end(), walker);
  if (it != _walkers.end()) _walkers.erase(it);
}

// The common route for browse changes: copy the state, let the callback edit it in place, then
// tell the view. The copy must come first, or the view would have nothing to compare the new state
// with. The view is told even when the press was ignored.
template <class Change>
void InfluencerController::ChangeBrowse(BrowseEvent event, Change change) {
  const InfluencerBrowseState before = _browse;
  const BrowsePress press = change(_browse);
  if (_influencerBrowserUIController != nullptr) _influencerBrowserUIController->ShowBrowseState(before, event, press);
}

void InfluencerController::StartManagingInfluencer() {
  ChangeBrowse(BrowseEvent::Opened, [this](InfluencerBrowseState& s) {
    // Browsing starts on the open influencer's item, or is given -1 when the location is empty.
    s.StartManagingInfluencer(_currentInfluencerConfigIndex);
    return BrowsePress::Ignored;
  });
  _radiusPreviewVisible = true;
}
void InfluencerController::CancelManagingInfluencer() {
  ChangeBrowse(BrowseEvent::Closed, [](InfluencerBrowseState& s) {
    s.CancelManagingInfluencer();
    return BrowsePress::Ignored;
  });
  _radiusPreviewVisible = false;
}
void InfluencerController::StartBrowsingInfluencerTypes() {
  // The plus marker stays toned down while the types are browsed; CancelBrowsingInfluencerTypes
  // restores it.
  _addInfluencerVisual.tonedDown = true;
  ChangeBrowse(BrowseEvent::Opened, [](InfluencerBrowseState& s) {
    s.StartBrowsingInfluencerTypes();
    return BrowsePress::Ignored;
  });
  _radiusPreviewVisible = true;
}
void InfluencerController::CancelBrowsingInfluencerTypes() {
  ChangeBrowse(BrowseEvent::Closed, [](InfluencerBrowseState& s) {
    s.CancelBrowsingInfluencerTypes();
    return BrowsePress::Ignored;
  });
  _addInfluencerVisual.tonedDown = false;
  _radiusPreviewVisible = false;
}
void InfluencerController::NotifyInfluencerBrowserButtonActionRefused() {
  // Counted directly in the state, without ChangeBrowse, because the view has a separate call for
  // refusals.
  _browse.refusedPresses += 1;
  if (_influencerBrowserUIController != nullptr) _influencerBrowserUIController->NotifyButtonActionRefused();
}
void InfluencerController::AttemptInputBrowseInfluencerItem(int32_t itemIndex) {
  // An unknown item stops here, so neither the browse state nor the view sees it.
  if (!_browse.HasItem(itemIndex)) {
    DebugHelper::LogWarning("(InfluencerBrowserUIController) No influencer item " + std::to_string(itemIndex));
    return;
  }
  ChangeBrowse(BrowseEvent::ItemPressed, [itemIndex](InfluencerBrowseState& s) { return s.PressItem(itemIndex); });
}

// The device is looked at only during this call, so a highlight already shown does not follow a
// later change of device. With no device service it stays hidden.
void InfluencerController::DisplaySelectionVisualizer(bool selected) {
  _selectionVisualizerVisible =
      selected && services_->inputDevices != nullptr && services_->inputDevices->LastActiveIsKeyboardOrController();
}

void InfluencerPlaceHolderController::InstanciateInfluencer(
    const std::function<InfluencerController&(SceneObject&)>& makeInfluencer) {
  SceneObject& o = object().CreateChild("Influencer");
  // The address of the returned controller is kept, so the factory must return one that lives on
  // after the call. The radius is set afterwards because SetRadius needs the controller's object
  // and its parent.
  Influencer = &makeInfluencer(o);
  Influencer->ID = _id;
  Influencer->SetRadius(_radius);
  _bgVisible = false;
}

}  // namespace qm
