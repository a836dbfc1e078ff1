#pragma once

// Influencers: the InfluencerController built on each influencer location, and the location itself
// (InfluencerPlaceHolderController) with its id and radius. An open influencer (Credit, Sales or
// Brainwash) acts on the walkers inside its area, which they enter and leave where their path crosses its
// circle (the path's influencer links). The controller also holds what the map shows of it (icon, radius
// preview, selection) and forwards to its browser.

#include <cstdint>
#include <functional>
#include <vector>

#include "config/configs.h"
#include "config/enums.h"
#include "engine/runtime/scene.h"
#include "simulation/interfaces.h"
#include "simulation/shop.h"

namespace qm {

class WalkerController;

// The influencer built on an influencer location.
class InfluencerController : public Component {
 public:
  InfluencerController(const GameServices& services, IInfluencerBrowser* browser);
  void Start() override;

  int32_t ID = 0;

  bool IsOpen() const { return _currentInfluencerConfigIndex >= 0; }
  InfluencerTypeEnum InfluencerType() const {
    return IsOpen() ? (*_influencerConfigs)[static_cast<size_t>(_currentInfluencerConfigIndex)].InfluencerType
                    : InfluencerTypeEnum::None;
  }
  const InfluencerConfig* CurrentlyBrowsedInfluencer() const;
  const std::vector<InfluencerConfig>& InfluencerConfigs() const { return *_influencerConfigs; }
  const std::vector<WalkerController*>& Walkers() const { return _walkers; }
  float Radius() const { return _radius; }

  void OpenInfluencer(InfluencerTypeEnum type);
  void ExchangeInfluencer(InfluencerTypeEnum type);
  void CloseInfluencer();
  void ResetAndDetachAllWalkers();
  void SetRadius(float radius);
  void AttachWalker(WalkerController* walker) { _walkers.push_back(walker); }
  void DetachWalker(WalkerController* walker);

  // The browser: its state, changed here and shown by the view when there is one.
  const InfluencerBrowseState& BrowseState() const { return _browse; }
  void StartManagingInfluencer();
  void CancelManagingInfluencer();
  void StartBrowsingInfluencerTypes();
  void CancelBrowsingInfluencerTypes();
  void NotifyInfluencerBrowserButtonActionRefused();
  void AttemptInputBrowseInfluencerItem(int32_t itemIndex);
  // The browser on screen, or nullptr (tools and tests).
  IInfluencerBrowser* Browser() const { return _influencerBrowserUIController; }

  InGameElementSelectableType ElementSelectableType() const { return InGameElementSelectableType::Influencer; }
  Vec2 Position() const { return object().WorldPosition().xy(); }
  void DisplaySelectionVisualizer(bool selected);

  // Presentation state.
  bool _influencerIconVisible = false;
  std::string _influencerIconSprite;
  bool _radiusPreviewVisible = false;
  Vec3 _radiusPreviewScale{1.0f, 1.0f, 1.0f};
  bool _selectionVisualizerVisible = false;
  AddShopVisualState _addInfluencerVisual;

 private:
  const GameServices* services_;
  int32_t _currentInfluencerConfigIndex = -1;
  std::vector<WalkerController*> _walkers;
  float _radius = 1.0f;
  IInfluencerBrowser* _influencerBrowserUIController;
  const std::vector<InfluencerConfig>* _influencerConfigs;
  InfluencerBrowseState _browse;
  template <class Change>
  void ChangeBrowse(BrowseEvent event, Change change);
};

// An influencer location of the map.
class InfluencerPlaceHolderController : public Component {
 public:
  InfluencerPlaceHolderController(int32_t id, float radius) : _id(id), _radius(radius), _lastKnownRadius(radius) {}
  int32_t ID() const { return _id; }
  float Radius() const { return _radius; }
  Vec2 Coord() const { return object().WorldPosition().xy(); }
  float LastKnownRadius() const { return _lastKnownRadius; }
  void InstanciateInfluencer(const std::function<InfluencerController&(SceneObject&)>& makeInfluencer);

  InfluencerController* Influencer = nullptr;
  bool _bgVisible = true;

 private:
  int32_t _id;
  float _radius;
  float _lastKnownRadius;
};

}  // namespace qm
