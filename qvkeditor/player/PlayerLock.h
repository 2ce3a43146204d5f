#pragma once

namespace Qvk {

class Player;

// The player's lock for the scope, for code that may run without a player (then it holds nothing). Apart
// from the player, so that code that only needs the lock does not take in the whole player.
class PlayerLock {
public:
    explicit PlayerLock(Player* player);
    ~PlayerLock();
    PlayerLock(const PlayerLock&) = delete;
    PlayerLock& operator=(const PlayerLock&) = delete;

private:
    Player* m_player;
};

} // namespace Qvk
