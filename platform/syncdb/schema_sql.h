#pragma once

// How a schema is realised in the file: plain tables under their own names, indexes
// qualified by table, triggers that keep the upload queue, and the internal tables.
// Every internal object's name starts with "_ts_".

#include <QString>
#include <QStringList>

#include "platform/syncdb/types.h"

namespace tamrivel::syncdb::detail {

class Connection;

inline constexpr const char* kInternalPrefix = "_ts_";
// Write target meaning "local changes not yet confirmed by the service".
inline constexpr qint64 kUnconfirmedTarget = 9223372036854775807LL;

// Throws DatabaseError when a name is unusable or repeated.
void validateSchema(const Schema& schema);

// Creates what is missing, adds missing columns and indexes, (re)creates the queue
// triggers; keeps all data. Runs in its own transaction. Returns the file's client id.
QString applySchema(Connection& c, const Schema& schema);

// Statements of a clear: every app row, the whole queue and all download state.
QStringList clearStatements(const Schema& schema);

}  // namespace tamrivel::syncdb::detail
