#pragma once
// The suite's database on SQLite as a connector: a program that carries the
// embedded engine (the host, the batch, zdb, the tests) registers it once, and
// a setting that is a file path or "sqlite:PATH" then opens a Session.
#include "platform/db/ConnectorRegistry.h"

namespace zelto::server {

// Registers the embedded engine under db::kEmbeddedScheme; calling it again
// changes nothing.
void registerEmbeddedEngine();

// The connector itself: logs in to the file the setting names (see
// Session::login). ORA-12154 when the setting names no file.
std::unique_ptr<db::Connection> openEmbedded(const QString& setting, const QString& user,
                                             const QString& password);

} // namespace zelto::server
