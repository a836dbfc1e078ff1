// LeaderboardManager: leaderboard identifiers, request handles, and score reports and loads sent to
// the installed store binding, answered at once and unsuccessfully when there is none.

#include "services/leaderboard_manager.h"

#include <utility>

#include "engine/runtime/log.h"
#include "services/store_manager.h"

namespace qm {

// Carries leaderboard requests from game code to a store binding and their answers back.
// LeaderboardManager checks sign-in, the store and the identifier; a refusal comes back as an
// already completed request, otherwise the store receives the request's Completer. Copies of a
// LeaderboardRequest and its Completer share one State, so an answer given through the Completer
// shows in all of them and ends Wait. SetStore must install a binding before a request can
// succeed. Building a result with error text logs it, which is why results are moved along
// afterwards.
LeaderboardResult::LeaderboardResult(bool isSuccessful, std::optional<std::vector<LeaderboardScoreEntry>> scores,
                                     std::optional<std::string> error)
    : IsSuccessful(isSuccessful), Scores(std::move(scores)), Error(std::move(error)) {
  if (Error && !Error->empty()) DebugHelper::LogWarning(*Error);
}

// ---- LeaderboardSO ----

const std::string& LeaderboardSO::IDOn(LeaderboardStoreKind kind) const {
  // Static, because the function returns a reference that must stay valid after the call.
  static const std::string kNone;
  switch (kind) {
    case LeaderboardStoreKind::Steam: return SteamID;
    case LeaderboardStoreKind::AppStore: return AppStoreID;
    case LeaderboardStoreKind::GooglePlay: return GooglePlayID;
    case LeaderboardStoreKind::XboxLive: return XboxLiveID;
    case LeaderboardStoreKind::MacAppStore: return MacAppStoreID;
    case LeaderboardStoreKind::Switch: return SwitchID;
    case LeaderboardStoreKind::None: break;
  }
  return kNone;
}

bool LeaderboardSO::HasLeaderboard() const {
  const ILeaderboardStore* store = CurrentStore;
  // The null test comes first, as the other two calls go through the pointer. A store whose
  // identifier field is empty for this leaderboard counts as not having it.
  return store != nullptr && store->HasLeaderboards() && !IDOn(store->Kind()).empty();
}

// ---- LeaderboardRequest ----

LeaderboardRequest::LeaderboardRequest() : state_(std::make_shared<State>()) {}

LeaderboardRequest LeaderboardRequest::Completed(LeaderboardResult result) {
  LeaderboardRequest request;
  request.state_->result.emplace(std::move(result));
  return request;
}

bool LeaderboardRequest::IsDone() const { return state_->result.has_value(); }

const LeaderboardResult& LeaderboardRequest::Result() const {
  // No error text: a request still waiting must not log anything.
  static const LeaderboardResult kPending(false, std::nullopt, std::nullopt);
  return state_->result ? *state_->result : kPending;
}

ILeaderboardStore::Completion LeaderboardRequest::Completer() const {
  // The closure owns a share of the state, so the store may answer after the caller has dropped
  // its request, as the report by name does. The check inside keeps the first answer, so
  // references handed out by Result() are not overwritten by a later one.
  return [state = state_](LeaderboardResult result) {
    if (!state->result) state->result.emplace(std::move(result));
  };
}

void LeaderboardRequest::Complete(LeaderboardResult result) const { Completer()(std::move(result)); }

Sequence LeaderboardRequest::Wait() const { return WaitFor(state_); }

// Static and given the shared pointer by value, so the running sequence depends on the state alone
// and the LeaderboardRequest that started it may be destroyed meanwhile.
Sequence LeaderboardRequest::WaitFor(std::shared_ptr<const State> state) {
  if (state->result) co_return;
  // The predicate holds a plain pointer: the frame's own copy of `state` keeps it alive.
  const State* answer = state.get();
  auto answered = [answer] { return answer->result.has_value(); };
  co_await UntilExternal(answered);
}

// ---- LeaderboardManager ----

namespace {
LeaderboardRequest Unsuccessful(std::string error) {
  return LeaderboardRequest::Completed(LeaderboardResult(false, std::nullopt, std::move(error)));
}
}  // namespace

// Withdraws the static pointers this manager published, which would otherwise outlive it.
LeaderboardManager::~LeaderboardManager() { SetStore(nullptr); }

void LeaderboardManager::Init() {
  // Sign-in may have finished before Init, in which case no event would come; the current state is
  // therefore read first and the event keeps it up to date.
  _isAuthenticated = _store.IsAuthenticated();
  _authenticateSubscription = _store.OnAuthenticateEvent.Subscribe([this](bool success) {
    DebugHelper::Log(std::string("(LeaderboardManager) received StoreManager_OnAuthenticateEvent : ") +
                     (success ? "True" : "False"));
    _isAuthenticated = success;
  });
}

// Withdrawing has to precede the assignment to _leaderboardStore, because the old value is what
// shows whether the published store is this manager's. Pointers published by another manager are
// left alone when the argument is null, and replaced when it is not.
void LeaderboardManager::SetStore(ILeaderboardStore* store) {
  // Withdraw only what this manager published.
  if (_leaderboardStore != nullptr && LeaderboardSO::CurrentStore == _leaderboardStore) {
    LeaderboardSO::CurrentStore = nullptr;
  }
  if (MapConfigSO::LeaderboardDirectory == this) MapConfigSO::LeaderboardDirectory = nullptr;
  _leaderboardStore = store;
  if (store != nullptr) {
    LeaderboardSO::CurrentStore = store;
    MapConfigSO::LeaderboardDirectory = this;
  }
}

// Asks the StoreManager directly instead of reading _isAuthenticated, so the answer does not
// depend on Init having been called. The leaderboard plays no part.
bool LeaderboardManager::IsAccessible(const LeaderboardSO* /*leaderboard*/) const { return _store.IsAuthenticated(); }

std::optional<std::string> LeaderboardManager::GetLeaderboardID(const LeaderboardSO* leaderboard) const {
  // A null leaderboard gives no identifier and logs nothing, while a missing store below logs an
  // error.
  if (leaderboard == nullptr) return std::nullopt;
  const LeaderboardStoreKind kind =
      _leaderboardStore != nullptr ? _leaderboardStore->Kind() : LeaderboardStoreKind::None;
  if (kind == LeaderboardStoreKind::None) {
    DebugHelper::LogError("(LeaderboardManager) GetLeaderboardID unknown store");
    return std::nullopt;
  }
  const std::string& id = leaderboard->IDOn(kind);
  // An empty field becomes nullopt, which Refusal turns into "Unknown leaderboard".
  if (id.empty()) return std::nullopt;
  return id;
}

namespace {
// Why a request cannot go to the store, if it cannot.
std::optional<std::string> Refusal(const ILeaderboardStore* store, const std::optional<std::string>& id) {
  // The store is tested before the identifier: without a store GetLeaderboardID also returns
  // nullopt, and the reason given would wrongly be the leaderboard.
  if (store == nullptr || !store->HasLeaderboards()) return "Store not supported";
  if (!id) return "Unknown leaderboard";
  return std::nullopt;
}
}  // namespace

LeaderboardRequest LeaderboardManager::ReportScore(int32_t score, const LeaderboardSO* leaderboard) {
  // The identifier is looked up before the access check so that the log line can show it, even for
  // a report that is then refused. LoadScores checks access first and so skips the lookup when
  // signed out.
  const auto id = GetLeaderboardID(leaderboard);
  DebugHelper::Log("Reporting a score of " + std::to_string(score) + " in leaderboard id " + id.value_or(""));
  if (!IsAccessible(leaderboard)) return Unsuccessful("NOT_ACCESSIBLE");
  if (auto refusal = Refusal(_leaderboardStore, id)) return Unsuccessful(std::move(*refusal));
  LeaderboardRequest request;
  // The store may answer inside this call. The request exists beforehand and shares its state with
  // the completer, so the returned handle is then already done.
  _leaderboardStore->SubmitScore(*id, score, request.Completer());
  return request;
}

LeaderboardRequest LeaderboardManager::LoadScores(const LeaderboardSO* leaderboard, LeaderboardUserScope userScope,
                                                  int32_t maxNbScores, bool loadAvatar) {
  if (!IsAccessible(leaderboard)) return Unsuccessful("NOT_ACCESSIBLE");
  const auto id = GetLeaderboardID(leaderboard);
  if (auto refusal = Refusal(_leaderboardStore, id)) return Unsuccessful(std::move(*refusal));
  LeaderboardRequest request;
  _leaderboardStore->LoadScores(*id, userScope, maxNbScores, loadAvatar, request.Completer());
  return request;
}

LeaderboardRequest LeaderboardManager::LoadUserScore(const LeaderboardSO* leaderboard, bool loadAvatar) {
  return LoadScores(leaderboard, LeaderboardUserScope::Self, 1, loadAvatar);
}

// The pointer leads into _leaderboards and is invalid after the next SetLeaderboards. With
// duplicate names the first one wins.
const LeaderboardSO* LeaderboardManager::FindLeaderboard(const std::string& name) const {
  for (const auto& l : _leaderboards) {
    if (l.Name == name) return &l;
  }
  return nullptr;
}

// An unknown name becomes a null leaderboard and ends as an unsuccessful request; the only trace
// is in the log, since the handle is discarded.
void LeaderboardManager::ReportScore(int32_t score, const std::string& leaderboard) {
  (void)ReportScore(score, FindLeaderboard(leaderboard));
}

bool LeaderboardManager::IsLeaderboardUsable(const std::string& name) const {
  const LeaderboardSO* leaderboard = FindLeaderboard(name);
  return leaderboard != nullptr && leaderboard->HasLeaderboard();
}

}  // namespace qm
