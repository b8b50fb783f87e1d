/*
 * Turns the embedded engine's table and index scripts into PostgreSQL text and builds the whole
 * database from it. The scripts are parsed once, on first use, into a cached result that the table
 * lists, the schema parts and the role's grants read. createSchema joins the pieces in dependency
 * order (extensions and schemas, tables, indexes, triggers, starting rows, role and policies) and
 * sends them as a single text. Parsing is by pattern and by line, so the layout of the scripts
 * matters, and a statement that does not fit its pattern raises a DatabaseError.
 */
#include "PostgresSchema.h"

#include "PostgresSql.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/postgres/PostgresConnection.h"
#include "server/SchemaSql.h"

#include <QRegularExpression>

namespace zelto::server::postgres {

namespace {

// The statements of a script of server/sql, without comments.
QStringList statementsOf(const char* script) {
    // Comments go first, so a semicolon inside one cannot split a statement. The split knows
    // nothing of quotes: a script must keep "--" and ";" out of its string literals.
    QString text = QString::fromUtf8(script);
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    text.remove(comment);
    QStringList out;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString s = part.trimmed();
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

// zelto_fin__titulo_receber -> zelto_fin.titulo_receber
QString qualifiedNames(QString s) {
    // The schema must be one of the six, so other names with a double underscore stay as they are.
    // The suffix is optional: zelto__papel becomes zelto.papel.
    static const QRegularExpression name(
        QStringLiteral("\\b(zelto(?:_fin|_fis|_ger|_mat|_ven)?)__([a-z0-9_]+)"));
    return s.replace(name, QStringLiteral("\\1.\\2"));
}

// Works on the text of a whole statement, constraints included, so "valor NUMBER NOT NULL" becomes
// "valor numeric NOT NULL". VARCHAR2 is matched with its parenthesis only, which leaves the length
// in place.
QString postgresTypes(QString s) {
    static const QList<std::pair<QRegularExpression, QString>> types{
        {QRegularExpression(QStringLiteral("\\bVARCHAR2\\(")), QStringLiteral("varchar(")},
        {QRegularExpression(QStringLiteral("\\bNUMBER\\b")), QStringLiteral("numeric")},
        {QRegularExpression(QStringLiteral("\\bDATE\\b")), QStringLiteral("timestamp(0)")},
        {QRegularExpression(QStringLiteral("\\bINTEGER\\b")), QStringLiteral("bigint")},
        {QRegularExpression(QStringLiteral("\\bBLOB\\b")), QStringLiteral("bytea")},
        {QRegularExpression(QStringLiteral("\\s*WITHOUT ROWID")), QString()},
    };
    // The patterns are case-sensitive and the replacements lower case, so a later pair cannot
    // rewrite what an earlier one put in.
    for (const auto& [from, to] : types)
        s.replace(from, to);
    return s;
}

// The server's name of a column type of server/sql, as its catalog spells
// it (what the driver's conversions read).
QString catalogType(const QString& type) {
    // VARCHAR2(30) gives "character varying(30)". The anchors demand that the length be plain
    // digits with nothing after the parenthesis.
    static const QRegularExpression varchar2(QStringLiteral("^VARCHAR2\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = varchar2.match(type);
    if (m.hasMatch())
        return QStringLiteral("character varying(%1)").arg(m.captured(1));
    if (type == QLatin1String("NUMBER"))
        return QStringLiteral("numeric");
    if (type == QLatin1String("DATE"))
        return QStringLiteral("timestamp(0) without time zone");
    if (type == QLatin1String("INTEGER"))
        return QStringLiteral("bigint");
    // A session table has no conversion for BLOB or a new type; stopping here keeps the driver
    // from being handed a type name it was not given a rule for.
    throw db::DatabaseError(
        db::oraText(902, QStringLiteral("server/sql/tabelas.sql: a session's table with a "
                                        "column of type %1")
                             .arg(type)));
}

// What one pass over both scripts yields. A table goes either to tables and tableStatements, at
// the same position in both, or to sessionTables, which has no statement for the server.
struct Converted {
    std::vector<TableInfo> tables;
    std::vector<db::postgres::ClientTable> sessionTables;
    QStringList tableStatements;
    QStringList indexStatements;
};

Converted convert() {
    Converted out;
    // The body spans lines, hence the dot matching line breaks. It is greedy up to the last
    // parenthesis, so those of VARCHAR2(30) or a CHECK stay inside the body.
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression constraint(
        QStringLiteral("^(PRIMARY|UNIQUE|CHECK|FOREIGN|CONSTRAINT)\\b"));
    for (const QString& statement : statementsOf(server::sql::kTabelas)) {
        static const QRegularExpression withoutRowid(QStringLiteral("\\s*WITHOUT ROWID$"));
        // The pattern ends at the closing parenthesis, so a trailing WITHOUT ROWID has to be cut
        // off before the match.
        const QRegularExpressionMatch m = create.match(QString(statement).remove(withoutRowid));
        if (!m.hasMatch())
            throw db::DatabaseError(db::oraText(
                900, QStringLiteral("server/sql/tabelas.sql: not a table: %1").arg(statement)));
        QString name = qualifiedNames(m.captured(1));
        QString body = m.captured(2);
        QStringList columns;
        QStringList types;
        // Each column needs a line of its own, and a constraint must fit on one line: a
        // continuation line would be read as another column.
        for (const QString& line : body.split(QLatin1Char('\n'))) {
            const QString item = line.simplified();
            if (item.isEmpty() || constraint.match(item).hasMatch())
                continue;
            // Name and type are the first two words: "nome VARCHAR2(60) NOT NULL," gives nome and
            // VARCHAR2(60). A type written with a space inside would be cut short.
            columns << item.section(QLatin1Char(' '), 0, 0);
            types << item.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(','));
        }
        // The tables a session keeps for itself are no tables of the
        // server: the driver keeps their rows with the session (see
        // platform/db/postgres/ClientTables.h). Every statement on them asks
        // for the role's mark, as the suite's tables' policies do.
        if (name == QLatin1String("zelto.clausula_in") ||
            name == QLatin1String("zelto.zelto_session")) {
            db::postgres::ClientTable t;
            t.key = name;
            t.guard = QStringLiteral("(SELECT zelto.papel_habilitado())");
            for (const QString& line : body.split(QLatin1Char('\n'))) {
                const QString item = line.simplified();
                if (item.isEmpty() || constraint.match(item).hasMatch())
                    continue;
                // Columns, types and notNull are filled together, one entry per column, so the
                // same index describes the same column in the three lists.
                t.columns << item.section(QLatin1Char(' '), 0, 0).toLower();
                t.types << catalogType(
                    item.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(',')));
                // Only the written words NOT NULL count; a key declared on a separate PRIMARY KEY
                // line does not mark its columns here.
                t.notNull.push_back(item.contains(QLatin1String("NOT NULL")));
            }
            out.sessionTables.push_back(t);
            continue;
        }
        // The types are kept as the script writes them; only the statement built next gets the
        // PostgreSQL names.
        out.tables.push_back({name, columns, types});
        // Both values go into one arg call, so a percent sign in the body, as in a LIKE pattern,
        // is not taken for a placeholder.
        out.tableStatements << postgresTypes(qualifiedNames(
            QStringLiteral("CREATE TABLE %1 (\n    %2\n)").arg(name, body.trimmed())));
    }

    static const QRegularExpression index(
        QStringLiteral("^CREATE (UNIQUE )?INDEX (\\w+)\\s+ON\\s+(\\w+)\\s*\\((.*)\\)$"),
        QRegularExpression::DotMatchesEverythingOption);
    for (const QString& statement : statementsOf(server::sql::kIndices)) {
        // The first capture is "UNIQUE " with its space, or empty, so it can be put straight
        // before INDEX when the statement is rebuilt.
        const QRegularExpressionMatch m = index.match(statement);
        if (!m.hasMatch())
            throw db::DatabaseError(db::oraText(
                900, QStringLiteral("server/sql/indices.sql: not an index: %1").arg(statement)));
        const QString table = qualifiedNames(m.captured(3));
        const QString columns = m.captured(4).simplified();
        // Relies on the table loop having finished, since that is what fills sessionTables.
        if (std::any_of(out.sessionTables.begin(), out.sessionTables.end(),
                        [&](const db::postgres::ClientTable& t) { return t.key == table; }))
            continue; // the session's rows are the client's
        // An index takes its table's schema; its name stays that of server/sql.
        out.indexStatements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                   .arg(m.captured(1), m.captured(2), table, columns);
    }
    return out;
}

const Converted& converted() {
    // Built on the first call and kept until the program ends, so references handed out by
    // tables() and sessionTables() stay valid. If convert throws, nothing is cached and the next
    // call tries again.
    static const Converted c = convert();
    return c;
}

QString joined(const QStringList& statements) {
    // The last statement is terminated too, so another part can be appended directly.
    return statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
}

QString quotedRole(const char* role) {
    // Without the quotes the server would fold the name to lower case and look for a different
    // role. Quotes inside the name are not escaped, so pass constants only.
    return QLatin1Char('"') + QString::fromLatin1(role) + QLatin1Char('"');
}

} // namespace

QString TableInfo::embeddedName() const {
    return QString(name).replace(QLatin1Char('.'), QStringLiteral("__"));
}

const std::vector<db::postgres::ClientTable>& sessionTables() {
    return converted().sessionTables;
}

const std::vector<TableInfo>& tables() {
    return converted().tables;
}

QStringList schemaStatements(SchemaPart part) {
    switch (part) {
    case SchemaPart::Tables:
        // The session script stays one item, because splitting at semicolons would cut function
        // bodies. It comes before the tables.
        return QStringList{QString::fromUtf8(sql::kSessao)} + converted().tableStatements;
    case SchemaPart::Indexes:
        return converted().indexStatements;
    case SchemaPart::Triggers:
        return QStringList{QString::fromUtf8(sql::kGatilhos)};
    }
    return {};
}

QString prerequisitesText() {
    QString text = QStringLiteral("CREATE EXTENSION IF NOT EXISTS orafce;\n"
                                  "CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;\n");
    for (const QString& schema : schemaNames())
        text += QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1;\n").arg(schema);
    return text;
}

// The role starts with a NULL password hash; setRolePassword is what stores one.
QString startingRowsText() {
    return QStringLiteral("INSERT INTO zelto.config_zelto (id_config, moeda_nacional, nome_sistema)"
                          " VALUES (1, NULL, 'Zelto');\n"
                          "INSERT INTO zelto.papel (papel, senha_hash) VALUES ('%1', NULL);\n")
        .arg(QString::fromLatin1(kApplicationRole));
}

// Can be run again on the same database: the role is made only when missing, grants may repeat,
// and each policy is dropped before it is created. It must follow the tables and the session
// script, whose names it uses. The inner SELECT in the policies lets the server evaluate the check
// once per statement instead of once per row.
QString applicationRoleText() {
    const QString role = quotedRole(kApplicationRole);
    QString text =
        QStringLiteral("DO $$ BEGIN\n"
                       "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN\n"
                       "    CREATE ROLE %2 NOLOGIN;\n"
                       "  END IF;\n"
                       "END $$;\n")
            .arg(QString::fromLatin1(kApplicationRole), role);
    // The suite's data, read and written through the role; the users and
    // roles stay with the administrator (the login and role checks read them
    // as their owner).
    text += QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2;\n")
                .arg(schemaNames().join(QStringLiteral(", ")), role);
    // A table added to the script becomes writable through the role by itself; one that must stay
    // with the administrator has to be listed here.
    static const QStringList kept{QStringLiteral("zelto.usuario"), QStringLiteral("zelto.papel"),
                                  QStringLiteral("zelto.usuario_papel"),
                                  QStringLiteral("zelto.usuario_empresa")};
    QStringList writable;
    for (const TableInfo& t : tables())
        if (!kept.contains(t.name))
            writable << t.name;
    text += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2;\n")
                .arg(writable.join(QStringLiteral(", ")), role);
    // Read only: the role can see which companies a user has but cannot change them.
    text += QStringLiteral("GRANT SELECT ON zelto.usuario_empresa TO %1;\n").arg(role);
    // The role password, asked of every client (sql/sessao.sql): each table
    // of the suite answers only a session that carries the server's mark of
    // the role password checked in it. Its owner, the administrator, and the
    // routines that run as the owner, are not asked.
    for (const TableInfo& t : tables())
        text += QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY;\n"
                               "DROP POLICY IF EXISTS papel_habilitado ON %1;\n"
                               "CREATE POLICY papel_habilitado ON %1"
                               " USING ((SELECT zelto.papel_habilitado()))"
                               " WITH CHECK ((SELECT zelto.papel_habilitado()));\n")
                    .arg(t.name);
    return text;
}

void createSchema(db::PostgresConnection& admin) {
    if (hasSchema(admin))
        throw db::DatabaseError(db::oraText(
            955, QStringLiteral("name is already used by an existing object: the database "
                                "already holds the suite's tables")));
    // One text: the server runs it as one transaction, whole or not at all.
    QString text = QStringLiteral("SET client_min_messages = warning;\n") + prerequisitesText();
    // Indexes and triggers name the tables, so this order is fixed. As the text is one
    // transaction, no part may hold a COMMIT or a statement PostgreSQL refuses inside a
    // transaction, such as CREATE INDEX CONCURRENTLY.
    for (SchemaPart part : {SchemaPart::Tables, SchemaPart::Indexes, SchemaPart::Triggers})
        text += joined(schemaStatements(part));
    text += startingRowsText();
    text += applicationRoleText();
    text += QStringLiteral("RESET client_min_messages;\n");
    admin.executeNative(text);
}

bool hasSchema(db::PostgresConnection& connection) {
    try {
        const db::ResultSet rs =
            connection.execute(QStringLiteral("SELECT count(*) FROM zelto.config_zelto"), {});
        // count(*) returns a row even for an empty table, so it is the table's presence that
        // decides.
        return !rs.rows.empty();
    } catch (const db::DatabaseError& e) {
        // Only a missing table means no schema. Other errors go on to the caller, so a lost
        // connection is not mistaken for an empty database.
        if (e.oraCode() == 942)
            return false;
        throw;
    }
}

} // namespace zelto::server::postgres
