#pragma once
// The schema scripts of server/sql, compiled in.

namespace zelto::server::sql {

extern const char* const kTabelas;  // tabelas.sql: every table
extern const char* const kIndices;  // indices.sql: secondary indexes
extern const char* const kGatilhos; // gatilhos.sql: triggers that keep the histories

} // namespace zelto::server::sql
