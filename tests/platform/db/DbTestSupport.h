#pragma once
// Small helpers for the database tests: an in-memory session with a few
// tables of our own, and a plain rendering of result rows.
#include "platform/core/Decimal.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QStringList>
#include <memory>

namespace zelto::db::test {

inline QString render(const Variant& v, FieldType type) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (type == FieldType::DateTime || v.type() == VarType::Date)
        return v.toDateTime().toIsoString();
    if (v.type() == VarType::Double)
        return formatShortest(v.toDouble());
    return v.toString();
}

// "a|b|c" per row.
inline QStringList rows(const ResultSet& rs) {
    QStringList out;
    for (const Row& r : rs.rows) {
        QStringList cells;
        for (std::size_t i = 0; i < r.size(); ++i)
            cells << render(r[i], rs.columns[i].type);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

inline QStringList names(const ResultSet& rs) {
    QStringList out;
    for (const Column& c : rs.columns)
        out << c.name;
    return out;
}

// `s` n times over: the long statements and values of the hostile cases.
inline QString repeat(const QString& s, int n) {
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A session in memory with the tables the dialect's cases read: shared by the
// tests and the dialect's fuzz (bench/dialect_fuzz).
inline std::unique_ptr<SqliteConnection> memorySession() {
    auto c = std::make_unique<SqliteConnection>(QStringLiteral(":memory:"),
                                                SqliteConnection::OpenMode::ReadWriteCreate);
    c->setUserName(QStringLiteral("contador"));
    c->executeNative(
        QStringLiteral("CREATE TABLE lancamento (id INTEGER PRIMARY KEY, historico VARCHAR2(60), "
                       "valor NUMBER, data DATE);"
                       "INSERT INTO lancamento VALUES (1, 'Saldo inicial', 0.1, 46006);"
                       "INSERT INTO lancamento VALUES (2, 'ação de cobrança', 0.2, 46006.75);"
                       "INSERT INTO lancamento VALUES (3, 'Estorno', -0.3, 46007);"
                       "INSERT INTO lancamento VALUES (4, NULL, NULL, NULL);"
                       "CREATE TABLE zelto_fis__empresa (codigo_empresa NUMBER PRIMARY KEY, "
                       "razao_social VARCHAR2(60));"
                       "INSERT INTO zelto_fis__empresa VALUES (1, 'Alfa Comércio Ltda');"
                       "INSERT INTO zelto_fis__empresa VALUES (2, 'Beta Indústria S/A');"
                       "INSERT INTO zelto_fis__empresa VALUES (12, 'Gama Serviços');"
                       "CREATE TABLE zelto__clausula_in (chave INTEGER, numero NUMBER, data DATE, "
                       "caracter VARCHAR2(200));"));
    return c;
}

} // namespace zelto::db::test
