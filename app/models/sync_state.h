#pragma once

namespace tamrivel {

enum class SyncState { Off, Connecting, Syncing, Synced, Error };

}  // namespace tamrivel
