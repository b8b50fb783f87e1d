// The statement file itself, unchanged, through the database console:
//   zdb sql --db FILE --user U --param codigo_empresa=float:1 ... < Qr_Relatorio.sql
// gives the same lines as the module's query, with the stock locations put in
// the session's IN-list of key 1 by --in-list 1=...
#include "LinhasFixture.h"

#include "platform/core/Decimal.h"

#include <QFile>
#include <QProcess>

namespace zelto::balanco::testing {
namespace {

// Lies between the data_inicial and data_final that parametrosPadrao sends, so titles issued on it
// belong to the period.
const double kMeio = dia(2025, 1, 10);

// A missing value becomes an empty field, as in "FORNECEDORES,,,30", where both detail columns are
// absent.
QString celula(const std::optional<QString>& v) {
    return v.value_or(QString());
}
QString celula(const std::optional<qint64>& v) {
    return v ? QString::number(*v) : QString();
}
// The shortest form has no padding zeros: the test expects 30 and 1500.75, not 30.00.
QString celula(const std::optional<double>& v) {
    return v ? formatShortest(*v) : QString();
}

// Writes the module's rows the way zdb prints them, so the two lists can be compared as text. The
// field order has to follow the columns of the statement. Fields are joined without quoting, so a
// seeded text containing a comma would make a line ambiguous.
QStringList csv(const std::vector<Linha>& linhas) {
    QStringList out;
    for (const Linha& l : linhas)
        out << QStringList{QString::number(l.codigoGrandeGrupo),
                           l.descricaoGrandeGrupo,
                           celula(l.codigoGrupo),
                           celula(l.descricaoGrupo),
                           l.origem,
                           celula(l.codigoSubgrupo),
                           celula(l.descricaoSubgrupo),
                           celula(l.detalhes1),
                           celula(l.detalhes2),
                           celula(l.saldo),
                           celula(l.saldoComputado),
                           QString::number(l.rowcontrolCount),
                           QString::number(l.rowcontrolNum)}
                   .join(QLatin1Char(','));
    return out;
}

// Seeds a bank balance, a receivable, a payable and stock, so that the comparison covers several
// sections of the statement and not just one.
class ZdbLinhasTest : public LinhasBalancoTest {
protected:
    void SetUp() override {
        LinhasBalancoTest::SetUp();
        bancoPadrao();
        inserir("zelto_fin.tipo_conta_corrente", {{"id_tipo_conta", 1}, {"descricao", "BANCOS"}});
        contaCorrente(1, kEmpresa, 1, QStringLiteral("CONTA"), QStringLiteral("4512"),
                      QStringLiteral("9"));
        // The account's one movement, a credit, so 1500.75 is also the balance expected on the
        // BANCOS line.
        saldoDia(1, kInicio, 0, 1500.75);
        inserir("zelto_fin.especie_cobranca",
                {{"id_especie_cobranca", 1}, {"descricao", "CARTEIRA"}});
        inserir("zelto_fin.titulo_receber", {{"sequencial_titulo_receber", 1},
                                             {"codigo_empresa", 1},
                                             {"codigo_empresa_local", 1},
                                             {"origem", "F"},
                                             {"id_especie_cobranca", 1},
                                             {"data_emissao", kMeio},
                                             {"valor", 320.1}});
        inserir("zelto_ger.grupo_empenho",
                {{"codigo_grupo_empenho", 1}, {"descricao", "P"}, {"tipo", "P"}});
        inserir("zelto_fis.conta_contabil", {{"codigo_conta_contabil", 57},
                                             {"conta", 57},
                                             {"descricao", "FORNECEDORES"},
                                             {"codigo_grupo_empenho", 1}});
        // The title is worth 90 but just 30 of it is allocated. Nothing has been paid, so the
        // FORNECEDORES line must show 30, the allocated part, and not 90.
        inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", 1},
                                           {"codigo_empresa", 1},
                                           {"codigo_empresa_local", 1},
                                           {"origem", "N"},
                                           {"data_emissao", kMeio},
                                           {"valor", 90}});
        inserir("zelto_fin.custo_titulo_pagar", {{"id_custo_titulo_pagar", 1},
                                                 {"sequencial_titulo_pagar", 1},
                                                 {"codigo_empenho", 57},
                                                 {"valor", 30}});
        // two stock locations with stock, of which the report values 5
        inserir("zelto_mat.familia", {{"codigo_familia", 1}, {"descricao", "F"}});
        inserir("zelto_mat.grupo",
                {{"codigo_familia", 1}, {"codigo_grupo", 1}, {"descricao", "G"}});
        inserir("zelto_mat.material", {{"codigo_material", 1},
                                       {"descricao", "M"},
                                       {"codigo_familia", 1},
                                       {"codigo_grupo", 1},
                                       {"aplicacao_direta", 0}});
        inserir("zelto_ven.produto",
                {{"sequencial_produto", 1}, {"codigo_material", 1}, {"descricao", "P"}});
        // Each location receives 4 units at 2.5, a value of 10. If the choice of location were
        // ignored, location 6 would add another 10 to the result.
        for (int a = 5; a <= 6; ++a) {
            inserir("zelto_mat.almoxarifado",
                    {{"codigo_almoxarifado", a}, {"nome", "DEPOSITO"}, {"codigo_empresa", 1}});
            inserir("zelto_mat.movimento_estoque", {{"sequencial_movimento_estoque", a},
                                                    {"codigo_empresa", 1},
                                                    {"codigo_almoxarifado", a},
                                                    {"codigo_material", 1},
                                                    {"data", kInicio},
                                                    {"tipo", "E"},
                                                    {"quantidade", 4},
                                                    {"custo_unitario", 2.5}});
        }
        // Must name the same location as the "1=5" that zdb() passes on the command line;
        // otherwise the two outputs would value different stock.
        escolherAlmoxarifados({5});
    }

    // Runs the statement file through zdb; the CSV lines, or the error text.
    QStringList zdb(const QStringList& parametros, int* status, QString* erro) {
        QFile sql(QStringLiteral(QR_RELATORIO_SQL));
        // The checks in this helper are EXPECT because ASSERT needs a function returning void. A
        // failure here is recorded and the run continues.
        EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
        QStringList args{
            QStringLiteral("sql"),    QStringLiteral("--db"),     caminho(),
            QStringLiteral("--user"), QStringLiteral("CONTADOR"), QStringLiteral("--in-list"),
            QStringLiteral("1=5")};
        for (const QString& p : parametros)
            args << QStringLiteral("--param") << p;
        QProcess zdb;
        // A separate process opens the same database file, so the rows a test needs must be in
        // place before this call.
        zdb.start(QStringLiteral(ZDB_BINARY), args);
        EXPECT_TRUE(zdb.waitForStarted());
        zdb.write(sql.readAll());
        // Ends the program's standard input. Without it, a reader waiting for the end of the
        // statement would hang until the timeout below.
        zdb.closeWriteChannel();
        // Waits up to 60 seconds. The exit code and the two output streams are read after this,
        // once the process has ended.
        EXPECT_TRUE(zdb.waitForFinished(60000));
        *status = zdb.exitCode();
        *erro = QString::fromUtf8(zdb.readAllStandardError());
        QStringList linhas =
            QString::fromUtf8(zdb.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Splitting text that ends in a newline leaves an empty last entry, and splitting no text
        // at all leaves one empty entry. Dropping them makes "no output" an empty list, which the
        // division test relies on.
        while (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }

    // These values must agree with the filters executar() applies by default, since the two
    // results are compared line by line. With codigo_empresa_local at 0, rows seeded with local
    // company 1 are still reported.
    static QStringList parametrosPadrao() {
        return {QStringLiteral("codigo_empresa=float:1"),
                QStringLiteral("codigo_empresa_local=float:0"),
                QStringLiteral("data_inicial=datetime:2025-01-01"),
                QStringLiteral("data_final=datetime:2025-01-31"),
                QStringLiteral("data_base=datetime:2025-02-15"),
                QStringLiteral("ocultar_saldo_zero=integer:0")};
    }
};

TEST_F(ZdbLinhasTest, OArquivoDaConsultaDaAsMesmasLinhasQueAQueryDoModulo) {
    int status = -1;
    QString erro;
    const QStringList saida = zdb(parametrosPadrao(), &status, &erro);
    ASSERT_EQ(status, 0) << erro.toStdString();
    ASSERT_FALSE(saida.isEmpty());
    // The first line holds the column names; mid(1) below removes it before the rows are compared.
    EXPECT_EQ(saida.first(), colunasLinhas().join(u','));
    const QStringList linhas = saida.mid(1);
    EXPECT_EQ(linhas, csv(executar()));
    // The equality above would also hold if both sides lacked the same line. These fixed lines tie
    // the result to the seeded rows.
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("1,ATIVO,1,BANCOS,B,341,CONTA,4512-9,ITAU,1500.75,1500.75,1,1")))
        << linhas.join(QLatin1Char('\n')).toStdString();
    // A liability keeps its positive amount in saldo and is negated in saldoComputado, hence 30
    // and -30.
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("2,PASSIVO,201,FORNECEDORES,M,57,FORNECEDORES,,,30,-30,2,1")))
        << linhas.join(QLatin1Char('\n')).toStdString();
    // Location 5 alone: 4 units at 2.5 make 10.
    EXPECT_TRUE(linhas.contains(QStringLiteral("1,ATIVO,103,ESTOQUES,E,5,DEPOSITO,,,10,10,1,1")))
        << linhas.join(QLatin1Char('\n')).toStdString();
}

// SetUp's own title goes through in the test above, so the failure comes from the title added
// here. It is worth 0 and has an allocation of 10, which leads to a division by the title's value.
// One such title fails the whole statement: exit code 1 and nothing on standard output, not even
// the header.
TEST_F(ZdbLinhasTest, DivisaoPorZeroEOErroDoServidorNaSaidaDeErros) {
    inserir("zelto_fin.titulo_pagar", {{"sequencial_titulo_pagar", 2},
                                       {"codigo_empresa", 1},
                                       {"codigo_empresa_local", 1},
                                       {"origem", "N"},
                                       {"data_emissao", kMeio},
                                       {"valor", 0}});
    inserir("zelto_fin.custo_titulo_pagar", {{"id_custo_titulo_pagar", 2},
                                             {"sequencial_titulo_pagar", 2},
                                             {"codigo_empenho", 57},
                                             {"valor", 10}});
    // Starts at a value that neither test expects, so a status that was not filled in cannot pass
    // for a result.
    int status = -1;
    QString erro;
    const QStringList saida = zdb(parametrosPadrao(), &status, &erro);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(saida.isEmpty()) << saida.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("ORA-01476"))) << erro.toStdString();
}

} // namespace
} // namespace zelto::balanco::testing
