/*
 * Holds the player's lock from construction to destruction; with a null player it locks nothing.
 */
#include "qvkeditor/player/PlayerLock.h"

#include "qvkeditor/player/Player.h"

namespace Qvk {

PlayerLock::PlayerLock(Player* player) : m_player(player) {
    if (m_player != nullptr) {
        m_player->lock();
    }
}

PlayerLock::~PlayerLock() {
    if (m_player != nullptr) {
        m_player->unlock();
    }
}

} // namespace Qvk
