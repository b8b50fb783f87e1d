#pragma once
// The suite's server routines on a PostgreSQL database (rotinas.sql): every
// routine the module's statements call, as functions under the names the
// dialect writes (zelto_fin.pkg_titulo_pagar.valor_aberto is the function
// zelto_fin.pkg_titulo_pagar__valor_aberto), with the embedded engine's
// meaning (server/Routines.h).

namespace zelto::db {
class PostgresConnection;
}

namespace zelto::server::postgres {

// The text that creates (or replaces) every routine; the six schemas and the
// tables must exist.
extern const char* const kRotinasSql;

// Creates or replaces the routines on the connection, all or none;
// throws db::DatabaseError. The connection's user owns them: the routines that
// read the suite's users run with its rights.
void criaRotinas(db::PostgresConnection& connection);

} // namespace zelto::server::postgres
