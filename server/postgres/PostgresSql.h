#pragma once
// The PostgreSQL scripts of server/postgres/sql, compiled in.

namespace zelto::server::postgres::sql {

extern const char* const kGatilhos; // gatilhos.sql: the history triggers in PL/pgSQL
extern const char* const kSessao;   // sessao.sql: the session key, the role check

} // namespace zelto::server::postgres::sql
