#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "config/enums.h"
#include "config/records.h"
#include "engine/core/scene.h"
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

  // Browser forwarding.
  void StartManagingInfluencer();
  void CancelManagingInfluencer();
  void StartBrowsingInfluencerTypes();
  void CancelBrowsingInfluencerTypes();
  void NotifyInfluencerBrowserButtonActionRefused();
  void AttemptInputBrowseInfluencerItem(int32_t itemIndex);
  IInfluencerBrowser& Browser() const { return *_influencerBrowserUIController; }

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
