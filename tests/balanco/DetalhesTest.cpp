// The documents behind every balance sheet line add up to the line's SALDO, to
// the cent: on the hand-made demo and on a generated database whose rows were
// spread over three companies, as users who may see different companies, for
// all companies and for one, with and without hiding zero bank balances. No
// document belongs to a line the balance sheet does not print, and asking for
// one line gives that line's documents alone.
#include "balanco/DetalhesBalanco.h"
#include "balanco/RelatorioBalanco.h"
#include "platform/db/Database.h"
#include "server/Session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace zelto::balanco {
namespace {

using Chave =
    std::tuple<std::optional<double>, QString, std::optional<double>, std::optional<QString>>;

Chave chave(const ChaveLinha& c) {
    return {c.codigoGrupo, c.origem, c.codigoSubgrupo, c.detalhes1};
}

std::string texto(const Chave& c) {
    auto n = [](const std::optional<double>& v) { return v ? QString::number(*v) : QString("-"); };
    return (n(std::get<0>(c)) + QLatin1Char('/') + std::get<1>(c) + QLatin1Char('/') +
            n(std::get<2>(c)) + QLatin1Char('/') + std::get<3>(c).value_or(QStringLiteral("-")))
        .toStdString();
}

struct Documentos {
    double soma = 0;
    int linhas = 0;
};

QString zdb(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELTO_DEMO_PASSWORD"), QStringLiteral("senha-de-teste-detalhes"));
    env.insert(QStringLiteral("ZELTO_DEMO_ROLE_PASSWORD"), QStringLiteral("papel-de-teste"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZDB_BINARY), args);
    p.waitForFinished(180000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The two databases, made once for the whole run: the hand-made demo and a
// generated one whose rows were spread over three companies (PARCIAL may see
// companies 1 and 3, BENCH all three).
struct Bases {
    QTemporaryDir dir;
    QString demo = dir.filePath(QStringLiteral("demo.db"));
    QString gerada = dir.filePath(QStringLiteral("gerada.db"));
    QString erro;

    Bases() {
        erro = zdb({QStringLiteral("demo"), QStringLiteral("--db"), demo});
        if (erro.isEmpty())
            erro = zdb({QStringLiteral("demo"), QStringLiteral("--db"), gerada,
                        QStringLiteral("--scale"), QStringLiteral("0.02"), QStringLiteral("--seed"),
                        QStringLiteral("7")});
        if (!erro.isEmpty())
            return;
        server::Session s(gerada, QStringLiteral("BENCH"));
        s.connection().executeNative(QStringLiteral(
            "INSERT OR IGNORE INTO zelto_fis__empresa (codigo_empresa, razao_social) VALUES "
            "  (2, 'SEGUNDA LTDA'), (3, 'TERCEIRA LTDA');"
            "INSERT OR IGNORE INTO zelto_fin__parametros (codigo_empresa, ocorrencia_adiantamento)"
            "  SELECT 2, ocorrencia_adiantamento FROM zelto_fin__parametros WHERE codigo_empresa = "
            "1"
            "  UNION ALL"
            "  SELECT 3, ocorrencia_adiantamento FROM zelto_fin__parametros WHERE codigo_empresa = "
            "1;"
            "UPDATE zelto_fin__titulo_receber SET codigo_empresa = 1 + sequencial_titulo_receber % "
            "3,"
            "  codigo_empresa_local = 1 + sequencial_titulo_receber / 3 % 3;"
            "UPDATE zelto_fin__titulo_pagar SET codigo_empresa = 1 + sequencial_titulo_pagar % 3,"
            "  codigo_empresa_local = 1 + sequencial_titulo_pagar / 3 % 3;"
            "UPDATE zelto_fin__conta_corrente SET codigo_empresa = 1 + sequencial_conta_corrente % "
            "3;"
            "UPDATE zelto_mat__almoxarifado SET codigo_empresa = 1 + codigo_almoxarifado % 3;"
            "UPDATE zelto_ven__boletim_ocorrencia_dev"
            "  SET codigo_empresa = 1 + id_boletim_ocorrencia_dev % 3;"
            "INSERT OR IGNORE INTO zelto__usuario_empresa VALUES ('BENCH', 2), ('BENCH', 3);"
            "INSERT INTO zelto__usuario (usuario, nome) VALUES ('PARCIAL', 'Duas empresas');"
            "INSERT INTO zelto__usuario_empresa VALUES ('PARCIAL', 1), ('PARCIAL', 3);"));
    }
};

Bases& bases() {
    static Bases b;
    return b;
}

// Every stock location of the database, as the form's list would hold them.
QStringList almoxarifados() {
    db::Query q;
    q.sql() << QStringLiteral("select codigo_almoxarifado from zelto_mat.almoxarifado");
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

FiltrosBalanco filtros(double empresa, double empresaLocal, QDate inicio, QDate fim, QDate dataBase,
                       bool ocultarSaldoZero) {
    FiltrosBalanco f;
    f.codigoEmpresa = empresa;
    f.codigoEmpresaLocal = empresaLocal;
    f.dataInicial = DateTime::fromDate(inicio);
    f.dataFinal = DateTime::fromDate(fim);
    f.dataBase = DateTime::fromDate(dataBase);
    f.ocultarSaldoZero = ocultarSaldoZero;
    f.almoxarifados = almoxarifados();
    return f;
}

class DetalhesSomaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bases().erro, QString()); }

    struct Caso {
        const char* nome;
        QString Bases::*base;
        const char* usuario;
        double empresa;
        double empresaLocal;
        QDate inicio, fim, dataBase;
        bool ocultarSaldoZero;
    };

    // Runs the lines as the report form does and every section's documents;
    // checks the rule on every line. Returns how many lines had documents.
    int confere(const Caso& c) {
        SCOPED_TRACE(c.nome);
        server::Session sessao(bases().*c.base, QString::fromLatin1(c.usuario));
        db::Database database(QStringLiteral("Data_Base"));
        database.attach(&sessao);

        const FiltrosBalanco f =
            filtros(c.empresa, c.empresaLocal, c.inicio, c.fim, c.dataBase, c.ocultarSaldoZero);
        RelatorioBalanco relatorio;
        relatorio.prepara(f);
        db::Query& linhas = relatorio.Qr_Relatorio();
        const int n = linhas.recordCount();

        std::map<Chave, Documentos> todos;
        db::Query d;
        for (int s = 1; s <= kSecoesDetalhes; ++s) {
            d.close();
            d.setSql(qrDetalhesSql(s));
            vinculaDetalhes(d, f);
            d.open();
            for (d.first(); !d.eof(); d.next()) {
                ChaveLinha k;
                auto num = [&](const char* campo) -> std::optional<double> {
                    db::Field& fd = d.fieldByName(QLatin1String(campo));
                    return fd.isNull() ? std::nullopt : std::optional<double>(fd.asFloat());
                };
                k.codigoGrupo = num("CODIGO_GRUPO");
                k.origem = d.fieldByName(QStringLiteral("ORIGEM")).asString();
                k.codigoSubgrupo = num("CODIGO_SUBGRUPO");
                if (!d.fieldByName(QStringLiteral("DETALHES_1")).isNull())
                    k.detalhes1 = d.fieldByName(QStringLiteral("DETALHES_1")).asString();
                EXPECT_EQ(secaoDaLinha(k.origem, k.codigoGrupo), s) << texto(chave(k));
                Documentos& doc = todos[chave(k)];
                doc.soma += d.fieldByName(QStringLiteral("VALOR")).asFloat();
                ++doc.linhas;
            }
        }

        int comDocumentos = 0;
        std::map<Chave, int> impressas;
        for (int row = 0; row < n; ++row) {
            const ChaveLinha k = chaveDaLinha(linhas, row);
            ++impressas[chave(k)];
            linhas.moveTo(row + 1);
            const db::Field& saldo = linhas.fieldByName(QStringLiteral("SALDO"));
            const Documentos doc = todos.count(chave(k)) ? todos[chave(k)] : Documentos{};
            EXPECT_NEAR(std::round(doc.soma * 100) / 100, saldo.isNull() ? 0 : saldo.asFloat(),
                        0.005)
                << texto(chave(k)) << " (" << doc.linhas << " documentos)";
            if (doc.linhas > 0)
                ++comDocumentos;

            // The line alone, as the preview's consultation window asks for it.
            d.close();
            d.setSql(qrDetalhesSql(secaoDaLinha(k.origem, k.codigoGrupo)));
            vinculaDetalhes(d, f, k);
            d.open();
            double soma = 0;
            for (d.first(); !d.eof(); d.next())
                soma += d.fieldByName(QStringLiteral("VALOR")).asFloat();
            EXPECT_EQ(d.recordCount(), doc.linhas) << texto(chave(k));
            EXPECT_NEAR(soma, doc.soma, 0.000001) << texto(chave(k));
        }
        for (const auto& [k, doc] : todos)
            EXPECT_TRUE(impressas.count(k)) << "documents of no printed line: " << texto(k);
        return comDocumentos;
    }
};

TEST_F(DetalhesSomaTest, EveryLinesDocumentsAddUpToItsBalance) {
    const QDate jan(2025, 1, 1), dez(2025, 12, 31);
    const Caso casos[] = {
        {"demo, ANA, all companies", &Bases::demo, "ANA", 0, 0, jan, dez, dez, false},
        {"demo, ANA, company 1, zero balances hidden", &Bases::demo, "ANA", 1, 0, jan, dez, dez,
         true},
        {"demo, CARLOS (companies 1 and 2), all", &Bases::demo, "CARLOS", 0, 0, jan, dez, dez,
         false},
        {"demo, CARLOS, company 2, December, base date in January", &Bases::demo, "CARLOS", 2, 0,
         QDate(2025, 12, 1), dez, QDate(2026, 1, 15), false},
        {"demo, ANA, second half, local company 1", &Bases::demo, "ANA", 0, 1, QDate(2025, 7, 1),
         dez, QDate(2025, 9, 30), false},
        {"generated, BENCH (three companies), all", &Bases::gerada, "BENCH", 0, 0, jan, dez, dez,
         false},
        {"generated, PARCIAL (companies 1 and 3), all", &Bases::gerada, "PARCIAL", 0, 0, jan, dez,
         dez, true},
        {"generated, PARCIAL, company 3, local company 2", &Bases::gerada, "PARCIAL", 3, 2,
         QDate(2024, 1, 1), dez, QDate(2025, 6, 30), false},
        {"generated, BENCH, company 2, March", &Bases::gerada, "BENCH", 2, 0, QDate(2025, 3, 1),
         QDate(2025, 3, 31), QDate(2025, 3, 31), false},
    };
    for (const Caso& c : casos)
        EXPECT_GE(confere(c), 8) << c.nome << ": too few lines with documents to mean anything";
}

} // namespace
} // namespace zelto::balanco

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
