#include "Rotinas.h"

#include "platform/db/postgres/PostgresConnection.h"

namespace zelto::server::postgres {

void criaRotinas(db::PostgresConnection& connection) {
    // One text of many statements runs as one transaction: all or none.
    connection.executeNative(QString::fromUtf8(kRotinasSql));
}

} // namespace zelto::server::postgres
