#include "simulation/influencer.h"

#include <algorithm>

#include "config/libraries.h"
#include "simulation/walker.h"

namespace qm {

InfluencerController::InfluencerController(const GameServices& services, IInfluencerBrowser* browser)
    : services_(&services), _influencerBrowserUIController(browser), _influencerConfigs(services.influencerConfigs) {
  _walkers.reserve(64);
}

void InfluencerController::Start() { _influencerBrowserUIController->Init(_influencerConfigs); }

const InfluencerConfig* InfluencerController::CurrentlyBrowsedInfluencer() const {
  const int i = _influencerBrowserUIController->BrowsingIndex();
  if (i < 0 || static_cast<size_t>(i) >= _influencerConfigs->size()) return nullptr;
  return &(*_influencerConfigs)[static_cast<size_t>(i)];
}

void InfluencerController::OpenInfluencer(InfluencerTypeEnum type) {
  _addInfluencerVisual.visible = false;
  _currentInfluencerConfigIndex = -1;
  for (size_t i = 0; i < _influencerConfigs->size(); ++i) {
    if ((*_influencerConfigs)[i].InfluencerType == type) {
      _currentInfluencerConfigIndex = static_cast<int32_t>(i);
      break;
    }
  }
  if (_currentInfluencerConfigIndex < 0) return;
  _influencerIconSprite = std::string(SpriteLibrary::GetInfluencerIcon(type).value_or(""));
  _influencerIconVisible = true;
  for (size_t i = 0; i < _walkers.size(); ++i) _walkers[i]->ActivateInfluence(this);
}

void InfluencerController::CloseInfluencer() {
  for (size_t i = 0; i < _walkers.size(); ++i) _walkers[i]->DeActivateInfluence(this);
  _currentInfluencerConfigIndex = -1;
  _influencerIconVisible = false;
  _addInfluencerVisual.visible = true;
}

void InfluencerController::ExchangeInfluencer(InfluencerTypeEnum type) {
  CloseInfluencer();
  OpenInfluencer(type);
}

void InfluencerController::ResetAndDetachAllWalkers() {
  while (!_walkers.empty()) _walkers.pop_back();
}

void InfluencerController::SetRadius(float radius) {
  _radius = radius;
  const SceneObject* parent = object().parent();
  const Vec3 s = parent != nullptr ? parent->transform.localScale : Vec3{1.0f, 1.0f, 1.0f};
  _radiusPreviewScale = {s.x != 0.0f ? 2.0f * radius / s.x : 0.0f, s.y != 0.0f ? 2.0f * radius / s.y : 0.0f,
                         s.z != 0.0f ? 1.0f / s.z : 0.0f};
}

void InfluencerController::DetachWalker(WalkerController* walker) {
  auto it = std::find(_walkers.begin(), _walkers.end(), walker);
  if (it != _walkers.end()) _walkers.erase(it);
}

void InfluencerController::StartManagingInfluencer() {
  _influencerBrowserUIController->StartManagingInfluencer(_currentInfluencerConfigIndex);
  _radiusPreviewVisible = true;
}
void InfluencerController::CancelManagingInfluencer() {
  _influencerBrowserUIController->CancelManagingInfluencer();
  _radiusPreviewVisible = false;
}
void InfluencerController::StartBrowsingInfluencerTypes() {
  _addInfluencerVisual.tonedDown = true;
  _influencerBrowserUIController->StartBrowsingInfluencerTypes();
  _radiusPreviewVisible = true;
}
void InfluencerController::CancelBrowsingInfluencerTypes() {
  _influencerBrowserUIController->CancelBrowsingInfluencerTypes();
  _addInfluencerVisual.tonedDown = false;
  _radiusPreviewVisible = false;
}
void InfluencerController::NotifyInfluencerBrowserButtonActionRefused() {
  _influencerBrowserUIController->NotifyButtonActionRefused();
}
void InfluencerController::AttemptInputBrowseInfluencerItem(int32_t itemIndex) {
  _influencerBrowserUIController->AttemptInputBrowseInfluencerItem(itemIndex);
}

void InfluencerController::DisplaySelectionVisualizer(bool selected) {
  _selectionVisualizerVisible =
      selected && services_->inputDevices != nullptr && services_->inputDevices->LastActiveIsKeyboardOrController();
}

void InfluencerPlaceHolderController::InstanciateInfluencer(
    const std::function<InfluencerController&(SceneObject&)>& makeInfluencer) {
  SceneObject& o = object().CreateChild("Influencer");
  Influencer = &makeInfluencer(o);
  Influencer->ID = _id;
  Influencer->SetRadius(_radius);
  _bgVisible = false;
}

}  // namespace qm
