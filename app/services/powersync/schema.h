#pragma once

#include "platform/syncdb/types.h"

namespace tamrivel {

// The local database's tables: three kept in step with the backend, one local only.
const syncdb::Schema& tamrivelSchema();

}  // namespace tamrivel
