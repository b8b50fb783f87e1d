#include "ServerFixture.h"

#include "platform/db/sqlite/SqliteStatement.h"

namespace zelto::server::testing {
namespace {

using db::sqlite::Statement;

class SchemaTest : public ServerFixture {};

// Every table the module's statements name, by schema.
const char* const kSuiteTables[] = {
    "zelto.clausula_in",
    "zelto.config_zelto",
    "zelto.zelto_session",
    "zelto_fin.adiantamento_fornecedor",
    "zelto_fin.adiantamento_resarcimento",
    "zelto_fin.agencia",
    "zelto_fin.banco",
    "zelto_fin.cliente",
    "zelto_fin.conta_corrente",
    "zelto_fin.credito_identificado",
    "zelto_fin.credito_identificado_devolucao",
    "zelto_fin.credito_indefinido",
    "zelto_fin.custo_titulo_pagar",
    "zelto_fin.especie_cobranca",
    "zelto_fin.especie_titulo",
    "zelto_fin.historico_ocorrencia",
    "zelto_fin.movimento_bancario",
    "zelto_fin.movimento_cheque_pre",
    "zelto_fin.pagamento_tit_com_adiantamento",
    "zelto_fin.parametros",
    "zelto_fin.recebimento_titulo",
    "zelto_fin.relacionamento_titulo_receber",
    "zelto_fin.saldo_conta",
    "zelto_fin.tipo_conta_corrente",
    "zelto_fin.titulo_pagar",
    "zelto_fin.titulo_receber",
    "zelto_fin.transacao_titulo_pagar",
    "zelto_fis.conta_contabil",
    "zelto_fis.empresa",
    "zelto_fis.inconsistencia_contabilizacao",
    "zelto_ger.empenho",
    "zelto_ger.grupo_empenho",
    "zelto_mat.almoxarifado",
    "zelto_mat.estoque",
    "zelto_mat.familia",
    "zelto_mat.fornecedor",
    "zelto_mat.grupo",
    "zelto_mat.material",
    "zelto_mat.nota_devolucao",
    "zelto_mat.nota_entrada",
    "zelto_mat.vencimentos_nota",
    "zelto_ven.adiantamento_viagem",
    "zelto_ven.boletim_ocorrencia_dev",
    "zelto_ven.boletim_ocorrencia_dev_item",
    "zelto_ven.produto",
};

TEST_F(SchemaTest, EveryTableOfTheSuiteAnswersASelect) {
    for (const char* table : kSuiteTables) {
        const QString statement =
            QStringLiteral("select count(*) from %1").arg(QLatin1String(table));
        EXPECT_EQ(errorOf(session(), statement), QString()) << table;
    }
}

TEST_F(SchemaTest, TheConfigurationHasOneRowAndTheApplicationRoleExists) {
    EXPECT_EQ(number(QStringLiteral("select count(*) from zelto.config_zelto")), 1.0);
    Statement role(session().connection().handle(),
                   "SELECT count(*) FROM zelto__papel WHERE papel = 'ZELTO_USER'");
    ASSERT_TRUE(role.step());
    EXPECT_EQ(role.int64(0), 1);
    EXPECT_TRUE(hasSchema(session().connection().handle()));
}

TEST_F(SchemaTest, CreatingOnADatabaseThatHoldsTablesIsRefused) {
    EXPECT_THROW(createSchema(session().connection()), db::DatabaseError);
    EXPECT_EQ(number(QStringLiteral("select count(*) from zelto.config_zelto")), 1.0);
}

TEST_F(SchemaTest, TheMainStatementsFindAnIndexForTheirKeys) {
    // The routines' seeks: each plan must search an index, never scan a table.
    const char* const plans[] = {
        "SELECT valor FROM zelto_fin__recebimento_titulo WHERE sequencial_titulo_receber = 1 AND "
        "data < 2",
        "SELECT valor FROM zelto_fin__transacao_titulo_pagar WHERE sequencial_titulo_pagar = 1 AND "
        "data < 2",
        "SELECT p.valor_pago FROM zelto_fin__pagamento_tit_com_adiantamento p JOIN "
        "zelto_fin__transacao_titulo_pagar t ON t.id_transacao_titulo_pagar = "
        "p.id_transacao_titulo_pagar "
        "WHERE p.sequencial_titulo_adiantamento = 1 AND t.data < 2",
        "SELECT valor_total FROM zelto_ven__boletim_ocorrencia_dev_item WHERE "
        "id_boletim_ocorrencia_dev = 1",
        "SELECT 1 FROM zelto_fin__custo_titulo_pagar WHERE codigo_empenho = 57",
        "SELECT 1 FROM zelto_fin__titulo_receber WHERE origem = 'F' AND data_emissao BETWEEN 1 AND "
        "2",
        "SELECT 1 FROM zelto_fin__saldo_conta WHERE data = 3",
    };
    sqlite3* db = session().connection().handle();
    for (const char* sql : plans) {
        Statement plan(db, std::string("EXPLAIN QUERY PLAN ") + sql);
        std::string detail;
        while (plan.step())
            detail += plan.text(3) + "; ";
        EXPECT_EQ(detail.find("SCAN"), std::string::npos) << sql << " -> " << detail;
    }
}

} // namespace
} // namespace zelto::server::testing
