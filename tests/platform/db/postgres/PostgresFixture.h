#pragma once
// The small tables of the dialect's PostgreSQL cases (the same as the embedded
// engine's fixture in DbTestSupport.h), as the server's text: shared by the
// tests and the dialect fuzz, which builds them again in its own database.
#include <QString>

namespace zelto::db::test {

// Empties a database made by PostgresCluster::createDatabase (the orafce
// extension and the suite's schemas) of everything else: the fixture's
// tables and whatever statements made after them.
inline QString fixtureResetSql() {
    return QStringLiteral(
        "DROP SCHEMA IF EXISTS zelto, zelto_fin, zelto_fis, zelto_ger, zelto_mat, zelto_ven "
        "CASCADE;"
        "DO $$ DECLARE r record; BEGIN FOR r IN SELECT c.relname, c.relkind FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND "
        "c.relkind IN ('r', 'v') AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = "
        "c.oid AND d.deptype = 'e') LOOP EXECUTE format('DROP %s IF EXISTS public.%I CASCADE', "
        "CASE r.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END, r.relname); END LOOP; END $$;"
        "CREATE SCHEMA zelto; CREATE SCHEMA zelto_fin; CREATE SCHEMA zelto_fis; "
        "CREATE SCHEMA zelto_ger; CREATE SCHEMA zelto_mat; CREATE SCHEMA zelto_ven;");
}

inline QString fixtureTablesSql() {
    return QStringLiteral(
        "CREATE TABLE lancamento (id integer PRIMARY KEY, historico varchar(60), "
        "valor numeric, data timestamp(0));"
        "INSERT INTO lancamento VALUES (1, 'Saldo inicial', 0.1, '2025-12-15 00:00:00');"
        "INSERT INTO lancamento VALUES (2, 'ação de cobrança', 0.2, '2025-12-15 18:00:00');"
        "INSERT INTO lancamento VALUES (3, 'Estorno', -0.3, '2025-12-16 00:00:00');"
        "INSERT INTO lancamento VALUES (4, NULL, NULL, NULL);"
        "CREATE TABLE zelto_fis.empresa (codigo_empresa numeric PRIMARY KEY, "
        "razao_social varchar(60));"
        "INSERT INTO zelto_fis.empresa VALUES (1, 'Alfa Comércio Ltda');"
        "INSERT INTO zelto_fis.empresa VALUES (2, 'Beta Indústria S/A');"
        "INSERT INTO zelto_fis.empresa VALUES (12, 'Gama Serviços');"
        "CREATE TABLE zelto.clausula_in (chave integer, numero numeric, data timestamp(0), "
        "caracter varchar(200));");
}

} // namespace zelto::db::test
