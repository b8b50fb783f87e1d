// The documents behind every balance sheet line add up to the line's SALDO, to
// the cent: on the hand-made demo and on a generated database whose rows were
// spread over three companies, as users who may see different companies, for
// all companies and for one, with and without hiding zero bank balances. No
// document belongs to a line the balance sheet does not print, and asking for
// one line gives that line's documents alone.
#include "balanco/DetalhesBalanco.h"
#include "balanco/PlanilhaBalanco.h"
#include "balanco/RelatorioBalanco.h"
#include "balanco/U_DetalhesBalanco.h"
#include "balanco/U_RBalancoPatrimonialFinanceiro.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/db/Database.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskedDateEdit.h"
#include "server/Session.h"
#include "tests/platform/xlsx/WorkbookReader.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/PdfText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace zelto::balanco {
namespace {

using Chave =
    std::tuple<std::optional<double>, QString, std::optional<double>, std::optional<QString>>;

// Reduces a line's key to the four columns by which documents and lines are matched here. The
// caption and the ordinal that ChaveLinha also carries are dropped, so lines that differ only in
// those get the same Chave.
Chave chave(const ChaveLinha& c) {
    return {c.codigoGrupo, c.origem, c.codigoSubgrupo, c.detalhes1};
}

// The key as it appears in failure messages, with "-" for a null part: a bank account reads
// "1/B/341/08812-3", a sundry line without an account "299/D/2101/-".
std::string texto(const Chave& c) {
    auto n = [](const std::optional<double>& v) { return v ? QString::number(*v) : QString("-"); };
    return (n(std::get<0>(c)) + QLatin1Char('/') + std::get<1>(c) + QLatin1Char('/') +
            n(std::get<2>(c)) + QLatin1Char('/') + std::get<3>(c).value_or(QStringLiteral("-")))
        .toStdString();
}

// The running total and the number of documents of one line. The total is a double and gathers
// tiny binary errors, so it is rounded to the cent before it is compared with a balance.
struct Documentos {
    double soma = 0;
    int linhas = 0;
};

// Runs the command-line program that makes the demo databases and waits up to three minutes for
// it. Returns an empty string on exit code zero and otherwise what the program wrote to its error
// stream, which the fixtures show when their setup stops.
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
    // Must stay the first member: the two paths after it are built from it during initialisation.
    // Both databases are removed when it is destroyed.
    QTemporaryDir dir;
    QString demo = dir.filePath(QStringLiteral("demo.db"));
    QString gerada = dir.filePath(QStringLiteral("gerada.db"));
    QString erro;

    Bases() {
        // A failure is kept in erro rather than thrown, and the second database isn't attempted
        // after it. The fixtures assert on erro in SetUp, so each test reports the cause instead
        // of failing later on a file that isn't there.
        erro = zdb({QStringLiteral("demo"), QStringLiteral("--db"), demo});
        if (erro.isEmpty())
            erro = zdb({QStringLiteral("demo"), QStringLiteral("--db"), gerada,
                        QStringLiteral("--scale"), QStringLiteral("0.02"), QStringLiteral("--seed"),
                        QStringLiteral("7")});
        if (!erro.isEmpty())
            return;
        server::Session s(gerada, QStringLiteral("BENCH"));
        // Written in the database's own dialect, with table names such as
        // zelto_fin__conta_corrente where the application's statements say
        // zelto_fin.conta_corrente. Owner and local company use different parts of the number so
        // that they mix: title 7 goes to company 1 + 7 % 3 = 2 and local company 1 + 7 / 3 % 3 =
        // 3, and nine titles in a row cover all nine pairs.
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
    // Built on the first call and shared by the tests after it, because generating the databases
    // is slow. Tests must treat both files as read-only; one that needs other rows works on a
    // copy.
    static Bases b;
    return b;
}

// Every stock location the form accepts for the company (0: all the user may
// see): active, of a company the session's user may see.
QStringList almoxarifados(double empresa) {
    // The permission function makes the answer depend on the connected user, so a session has to
    // be attached before this runs. With the same company, two users can get different lists.
    db::Query q;
    q.sql() << QStringLiteral("select codigo_almoxarifado from zelto_mat.almoxarifado a")
            << QStringLiteral(
                   " where a.ativo = 1 and zelto.permissao_empresa(a.codigo_empresa) = 1")
            << QStringLiteral("   and (:empresa = 0 or a.codigo_empresa = :empresa)");
    // The parameter appears twice in the statement and is set once by name.
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

// Builds the filters as a filled-in form would give them. Zero for a company means no restriction.
// Call it only with a session attached, because the stock locations are read from the database.
FiltrosBalanco filtros(double empresa, double empresaLocal, QDate inicio, QDate fim, QDate dataBase,
                       bool ocultarSaldoZero) {
    FiltrosBalanco f;
    f.codigoEmpresa = empresa;
    f.codigoEmpresaLocal = empresaLocal;
    f.dataInicial = DateTime::fromDate(inicio);
    f.dataFinal = DateTime::fromDate(fim);
    f.dataBase = DateTime::fromDate(dataBase);
    f.ocultarSaldoZero = ocultarSaldoZero;
    // The stock locations follow the owning company, not the local one, so a filter on the local
    // company leaves this list as it is.
    f.almoxarifados = almoxarifados(empresa);
    return f;
}

// The documents of one line, asked for alone as the preview's consultation
// window asks for them.
Documentos documentosDaLinha(const FiltrosBalanco& f, const ChaveLinha& k) {
    db::Query d;
    // Documents come from several statements, one per section. The line's origin and group decide
    // which one holds its documents, so a single section is queried here.
    d.setSql(qrDetalhesSql(secaoDaLinha(k.origem, k.codigoGrupo)));
    // Passing the key narrows the section to one line. The call without a key, used in confere,
    // returns the documents of the whole section.
    vinculaDetalhes(d, f, k);
    d.open();
    Documentos doc;
    for (d.first(); !d.eof(); d.next())
        doc.soma += d.fieldByName(QStringLiteral("VALOR")).asFloat();
    doc.linhas = d.recordCount();
    return doc;
}

using RecordingDialogs = zelto::test::DialogRecorder;

class DetalhesSomaTest : public ::testing::Test {
protected:
    // A box the run shows (a refused filter) is recorded and fails the case
    // instead of waiting for a click that never comes.
    void SetUp() override {
        ASSERT_EQ(bases().erro, QString());
        auto owned = std::make_unique<RecordingDialogs>();
        // setDialogs takes ownership, so the plain pointer is taken before the move. It stays
        // valid only until TearDown puts the earlier dialogs back.
        dialogs = owned.get();
        previous = ui::setDialogs(std::move(owned));
    }
    void TearDown() override {
        // Read the messages before the next statement: that one removes the recorder, and the
        // pointer would then dangle.
        EXPECT_EQ(dialogs->messages, QStringList());
        ui::setDialogs(std::move(previous));
    }
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previous;

    struct Caso {
        const char* nome;
        // A pointer to a member, not a path: it names one of the two databases, and the file name
        // is looked up in confere when the case runs.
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
        // The session is declared before the database that is attached to it, so it is destroyed
        // after it. It also has to be attached before filtros asks for the stock locations.
        server::Session sessao(bases().*c.base, QString::fromLatin1(c.usuario));
        db::Database database(QStringLiteral("Data_Base"));
        database.attach(&sessao);

        const FiltrosBalanco f =
            filtros(c.empresa, c.empresaLocal, c.inicio, c.fim, c.dataBase, c.ocultarSaldoZero);
        RelatorioBalanco relatorio;
        relatorio.prepara(f);
        db::Query& linhas = relatorio.Qr_Relatorio();
        const int n = linhas.recordCount();

        // First pass: the documents of all sections, summed under the key of the line they claim
        // to belong to. The second pass walks the printed lines and looks their sums up here. This
        // works while no two lines share a key; lines that do have a test of their own.
        std::map<Chave, Documentos> todos;
        db::Query d;
        for (int s = 1; s <= kSecoesDetalhes; ++s) {
            d.close();
            d.setSql(qrDetalhesSql(s));
            // No line is given, so the section returns its documents for all lines under the same
            // filters the balance sheet ran with.
            vinculaDetalhes(d, f);
            d.open();
            for (d.first(); !d.eof(); d.next()) {
                ChaveLinha k;
                // Keeps null apart from zero. Bank accounts without a type have a null group, and
                // turning that into 0 would give their documents a key that no printed line has.
                auto num = [&](const char* campo) -> std::optional<double> {
                    db::Field& fd = d.fieldByName(QLatin1String(campo));
                    return fd.isNull() ? std::nullopt : std::optional<double>(fd.asFloat());
                };
                k.codigoGrupo = num("CODIGO_GRUPO");
                k.origem = d.fieldByName(QStringLiteral("ORIGEM")).asString();
                k.codigoSubgrupo = num("CODIGO_SUBGRUPO");
                if (!d.fieldByName(QStringLiteral("DETALHES_1")).isNull())
                    k.detalhes1 = d.fieldByName(QStringLiteral("DETALHES_1")).asString();
                // The key read from a document must lead back to the section that produced it.
                // Asking for a single line relies on this: with a mismatch it would query the
                // wrong section and find nothing.
                EXPECT_EQ(secaoDaLinha(k.origem, k.codigoGrupo), s) << texto(chave(k));
                // The first document of a key creates the entry, with zero sum and count.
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
            // moveTo counts records from 1, while chaveDaLinha takes a row counted from 0.
            linhas.moveTo(row + 1);
            const db::Field& saldo = linhas.fieldByName(QStringLiteral("SALDO"));
            // A line without documents is compared as zero, and so is a null SALDO. Such a line
            // passes when its balance is empty or zero and fails when an amount is printed that
            // nothing explains.
            const Documentos doc = todos.count(chave(k)) ? todos[chave(k)] : Documentos{};
            EXPECT_NEAR(std::round(doc.soma * 100) / 100, saldo.isNull() ? 0 : saldo.asFloat(),
                        0.005)
                << texto(chave(k)) << " (" << doc.linhas << " documentos)";
            if (doc.linhas > 0)
                ++comDocumentos;

            // The line alone, as the preview's consultation window asks for it.
            const Documentos sozinha = documentosDaLinha(f, k);
            // The single-line query must find exactly the documents that the section query gave
            // this line. The sums may differ only by rounding noise from adding in another order,
            // hence the far smaller tolerance.
            EXPECT_EQ(sozinha.linhas, doc.linhas) << texto(chave(k));
            EXPECT_NEAR(sozinha.soma, doc.soma, 0.000001) << texto(chave(k));
        }
        // The opposite direction. The loop above starts from printed lines and would never notice
        // a document whose key matches none of them, such as one of an account that the
        // zero-balance filter has hidden.
        for (const auto& [k, doc] : todos)
            EXPECT_TRUE(impressas.count(k)) << "documents of no printed line: " << texto(k);
        // Lets the caller tell a real comparison from one in which zero was compared with zero
        // throughout.
        return comDocumentos;
    }
};

TEST_F(DetalhesSomaTest, EveryLinesDocumentsAddUpToItsBalance) {
    const QDate jan(2025, 1, 1), dez(2025, 12, 31);
    // The cases vary user, company, local company, period and base date, with the base date
    // before, on and after the end of the period. One filters on local company 2 for PARCIAL, who
    // may see only 1 and 3, and must still find lines with documents.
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
    // The floor of eight guards against a case that passes because its filters select next to
    // nothing.
    for (const Caso& c : casos)
        EXPECT_GE(confere(c), 8) << c.nome << ": too few lines with documents to mean anything";
}

// Lines that share their key: the demo with two more accounts of ITAU
// MOVIMENTO's bank, type, number and name (one with its movements, one with
// them doubled: three lines alike but for the balance, two alike in every
// printed column), and the payable allocations of commitment 2101 split over
// a second accounting account of the same number (two lines of account 2101,
// told apart only by their caption). Each line, asked for alone as the
// preview's window asks, gets its own documents: they add up to its SALDO.
TEST_F(DetalhesSomaTest, LinesThatShareTheirKeyKeepTheirOwnDocuments) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("gemeas.db"));
    // The shared demo is copied first, because the rows inserted below would change the results of
    // the other tests.
    ASSERT_TRUE(QFile::copy(bases().demo, arquivo));
    {
        // The writing session lives in its own block and is gone before the reading session opens
        // the same file.
        server::Session s(arquivo, QStringLiteral("ANA"));
        // Accounts 21 and 22 are copies of account 2, the second with doubled amounts. Adding
        // 2,100,000 or 2,200,000 to a movement's number keeps it unique. The allocations are
        // divided by id / 2 % 2: ids 4 and 5 go to the new commitment, 6 and 7 stay with the old
        // one.
        s.connection().executeNative(QStringLiteral(
            "INSERT INTO zelto_fin__conta_corrente (sequencial_conta_corrente, codigo_empresa,"
            "  sequencial_agencia, id_tipo_conta, nome, numero_conta, digito, ativa, incide_fluxo)"
            "  SELECT n.seq, codigo_empresa, sequencial_agencia, id_tipo_conta, nome, numero_conta,"
            "         digito, ativa, incide_fluxo"
            "    FROM zelto_fin__conta_corrente, (SELECT 21 seq UNION ALL SELECT 22) n"
            "   WHERE sequencial_conta_corrente = 2;"
            "INSERT INTO zelto_fin__saldo_conta (sequencial_conta_corrente, data, valor_debito,"
            "  valor_credito)"
            "  SELECT n.seq, data, valor_debito * n.fator, valor_credito * n.fator"
            "    FROM zelto_fin__saldo_conta,"
            "         (SELECT 21 seq, 1 fator UNION ALL SELECT 22, 2) n"
            "   WHERE sequencial_conta_corrente = 2;"
            "INSERT INTO zelto_fin__movimento_bancario (sequencial_movimento_bancario,"
            "  sequencial_conta_corrente, data, tipo, valor, documento, historico)"
            "  SELECT m.sequencial_movimento_bancario + n.seq * 100000, n.seq, m.data, m.tipo,"
            "         m.valor * n.fator, m.documento, m.historico"
            "    FROM zelto_fin__movimento_bancario m,"
            "         (SELECT 21 seq, 1 fator UNION ALL SELECT 22, 2) n"
            "   WHERE m.sequencial_conta_corrente = 2;"
            "INSERT INTO zelto_fis__conta_contabil (codigo_conta_contabil, conta, descricao,"
            "  codigo_grupo_empenho, classificacao)"
            "  SELECT 9901, conta, 'IMPOSTOS DIFERIDOS', codigo_grupo_empenho, classificacao"
            "    FROM zelto_fis__conta_contabil WHERE conta = 2101;"
            "INSERT INTO zelto_ger__empenho (codigo_empenho, descricao, codigo_grupo_empenho,"
            "  codigo_conta_contabil)"
            "  SELECT 9101, 'IMPOSTOS DIFERIDOS', codigo_grupo_empenho, 9901"
            "    FROM zelto_ger__empenho WHERE codigo_empenho = 2101;"
            "UPDATE zelto_fin__custo_titulo_pagar SET codigo_empenho = 9101"
            " WHERE codigo_empenho = 2101 AND id_custo_titulo_pagar / 2 % 2 = 0;"));
    }
    server::Session sessao(arquivo, QStringLiteral("ANA"));
    db::Database database(QStringLiteral("Data_Base"));
    database.attach(&sessao);
    const QDate jan(2025, 1, 1), dez(2025, 12, 31);
    const FiltrosBalanco f = filtros(0, 0, jan, dez, dez, false);
    RelatorioBalanco relatorio;
    relatorio.prepara(f);
    db::Query& linhas = relatorio.Qr_Relatorio();

    // Counts lines under the reduced key, to prove at the end that the inserted rows really
    // produced lines that share it. Without that check the test could pass on a fixture with no
    // twins at all.
    std::map<Chave, int> alike;
    for (int row = 0; row < linhas.recordCount(); ++row) {
        const ChaveLinha k = chaveDaLinha(linhas, row);
        ++alike[chave(k)];
        linhas.moveTo(row + 1);
        const db::Field& saldo = linhas.fieldByName(QStringLiteral("SALDO"));
        // Here the whole key goes in, with caption and ordinal, and these must separate the twins.
        // If the three bank accounts were pooled, each would get 1 + 1 + 2 = 4 times the
        // original's movements and the sum would miss the balance.
        const Documentos doc = documentosDaLinha(f, k);
        EXPECT_NEAR(std::round(doc.soma * 100) / 100, saldo.isNull() ? 0 : saldo.asFloat(), 0.005)
            << texto(chave(k)) << " " << k.descricaoSubgrupo.value_or(QString()).toStdString()
            << " #" << k.ordem << " (" << doc.linhas << " documentos)";
    }
    // The fixture made what it says: three ITAU MOVIMENTO lines, and the
    // sundry payables of account 2101 twice for each origin.
    EXPECT_EQ((alike[Chave{1.0, QStringLiteral("B"), 341.0, QStringLiteral("08812-3")}]), 3);
    // Looked up outside the assertion because the preprocessor would split the commas inside the
    // braces into separate macro arguments.
    const int d2101 = alike[Chave{299.0, QStringLiteral("D"), 2101.0, std::nullopt}];
    const int t2101 = alike[Chave{299.0, QStringLiteral("T"), 2101.0, std::nullopt}];
    EXPECT_EQ(d2101, 2);
    EXPECT_EQ(t2101, 2);
}

// ---- the consultation window and the preview ----

// The demo as ANA, all companies; the balance sheet run with the given period.
class DetalhesJanelaTest : public ::testing::Test {
protected:
    // Unlike the fixture above, this one keeps the session attached for the whole test and doesn't
    // demand an empty message list: an export announces its success in a box, and the tests check
    // that text themselves.
    void SetUp() override {
        ASSERT_EQ(bases().erro, QString());
        sessao = std::make_unique<server::Session>(bases().demo, QStringLiteral("ANA"));
        database.attach(sessao.get());
        auto owned = std::make_unique<RecordingDialogs>();
        dialogs = owned.get();
        previous = ui::setDialogs(std::move(owned));
    }
    void TearDown() override {
        ui::setDialogs(std::move(previous));
        // Detached while the session still exists; the members themselves are destroyed only after
        // TearDown.
        database.detach();
    }

    // Runs the balance sheet for all companies with the base date fixed at the end of 2025. A
    // later start date leaves fewer movements in the period, which the cases on bank accounts make
    // use of.
    void executa(QDate inicio, QDate fim = QDate(2025, 12, 31)) {
        relatorio.prepara(filtros(0, 0, inicio, fim, QDate(2025, 12, 31), false));
    }
    // The window's export, as the user answers its dialog: the format
    // (kPlanilha, kPdf) and the path, then "Salvar".
    static constexpr int kPlanilha = 0;
    static constexpr int kPdf = 1;
    void exporta(TF_DetalhesBalanco& janela, int formato, const QString& caminho) {
        // Stands in for the user. When the window opens its export dialog, the recorder calls this
        // function instead of waiting: it runs the form's create and show handlers, fills in
        // format and path, and presses the button. A dialog of another type is reported and
        // dismissed.
        dialogs->onModal = [&](QDialog* d) {
            auto* e = qobject_cast<forms::TF_RelatorioExportar*>(d);
            EXPECT_NE(e, nullptr);
            if (!e)
                return int(QDialog::Rejected);
            e->FormCreate(e);
            e->FormShow(e);
            e->cxComboFormaExportar->setCurrentIndex(formato);
            e->caminho->setText(caminho);
            e->B_LocalizaClick(e->B_Localiza);
            return int(QDialog::Rejected);
        };
        janela.b_imprime->click();
    }
    // The row (0-based) of the line with that origem, subgroup and account.
    int linha(const char* origem, double subgrupo, const char* detalhes1 = nullptr) {
        // Returns the first match. Without detalhes1 any account fits, so name the account where
        // several share a bank. When nothing matches, the failure is recorded but the test goes on
        // with -1, so a caller that indexes with the result should check it first.
        db::Query& q = relatorio.Qr_Relatorio();
        for (int row = 0; row < q.recordCount(); ++row) {
            const ChaveLinha k = chaveDaLinha(q, row);
            if (k.origem == QLatin1String(origem) && k.codigoSubgrupo == subgrupo &&
                (!detalhes1 || k.detalhes1 == QString::fromLatin1(detalhes1)))
                return row;
        }
        ADD_FAILURE() << "no line " << origem << " " << subgrupo;
        return -1;
    }
    // The amount as the window shows it under the C locale: 135396.5 becomes "135,396.50" and
    // -250.1 becomes "(250.10)".
    static QString valor(double v) {
        return report::NumberFormat(QStringLiteral("#,0.00;(#,0.00)")).format(v, QLocale::c());
    }
    // Captions of the visible columns. The statement also returns the line's key columns, which
    // the grid keeps in its model but hides.
    static QStringList cabecalhos(QTableView* grid) {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The column number is the model's and counts hidden columns too. That is why Parceiro is 6
    // and Valor is 8 although the user sees only four columns.
    static QStringList coluna(QTableView* grid, int c) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }

    // Declared before the database attached to it and the report that queries through it, so that
    // it outlives both on destruction.
    std::unique_ptr<server::Session> sessao;
    db::Database database{QStringLiteral("Data_Base")};
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> previous;
    RelatorioBalanco relatorio;
};

TEST_F(DetalhesJanelaTest, ListsTheLinesDocumentsWithTheirTotalOrSaysThereAreNone) {
    const QString semDocumentos = QStringLiteral("Nenhum documento compõe o saldo desta linha.");
    const QString soSaldoAnterior =
        QStringLiteral("Nenhum movimento no período: o saldo desta conta é o saldo anterior.");
    // The last two cases look alike to the user but differ in the data. An emptied account has no
    // rows and a zero balance; an account that didn't move in December has one row, its opening
    // balance, which counts as a document although a notice is shown.
    const struct {
        const char* nome;
        QDate inicio;
        const char* origem;
        double subgrupo;
        const char* detalhes1;
        QString aviso;
        int documentos; // -1: some
    } casos[] = {
        {"customers, BOLETO BANCARIO", QDate(2025, 1, 1), "F", 2, nullptr, QString(), 27},
        {"stock location 5", QDate(2025, 1, 1), "E", 5, nullptr, QString(), -1},
        {"purchase returns", QDate(2025, 1, 1), "DC", 9999, nullptr, QString(), 1},
        {"a bank account emptied before December", QDate(2025, 12, 1), "B", 237, "77210-8",
         semDocumentos, 0},
        {"a bank account with only its December opening", QDate(2025, 12, 1), "B", 341, "08812-9",
         soSaldoAnterior, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executa(c.inicio);
        const int row = linha(c.origem, c.subgrupo, c.detalhes1);
        // linha answers -1 when it finds nothing, and that must not be used as a row.
        ASSERT_GE(row, 0);
        const LinhaBalanco l = linhaDoRelatorio(relatorio.Qr_Relatorio(), row);
        // The window gets the filters of the report that ran, not new ones, so its documents cover
        // the same period and companies as the balance it has to explain. The C locale makes its
        // texts comparable with valor.
        TF_DetalhesBalanco janela(relatorio.filtros(), l, nullptr, QLocale::c());
        janela.abre();
        const int n = janela.Grid->model()->rowCount();
        if (c.documentos >= 0) {
            EXPECT_EQ(n, c.documentos);
        } else {
            EXPECT_GT(n, 0);
        }
        EXPECT_EQ(janela.documentos(), n);
        EXPECT_NEAR(janela.total().toDouble(), l.saldo.value_or(0), 0.005);
        // Pins the whole footer, including the singular for one document. The amount expected
        // there is the line's balance, so the footer must agree with the printed line and not just
        // with the rows in the grid.
        EXPECT_EQ(janela.L_Total->text(),
                  QStringLiteral("%1 %2     Total: %3")
                      .arg(n)
                      .arg(n == 1 ? QStringLiteral("documento") : QStringLiteral("documentos"))
                      .arg(valor(l.saldo.value_or(0))));
        EXPECT_TRUE(janela.L_Linha->text().endsWith(QStringLiteral("Saldo da linha: ") +
                                                    valor(l.saldo.value_or(0))))
            << janela.L_Linha->text().toStdString();
        // isVisibleTo asks whether the notice would show if the window did. The window is never
        // shown here, so isVisible would say false in all cases.
        EXPECT_EQ(janela.L_Aviso->isVisibleTo(&janela), !c.aviso.isEmpty());
        if (!c.aviso.isEmpty()) {
            EXPECT_EQ(janela.L_Aviso->text(), c.aviso);
        }
        EXPECT_EQ(cabecalhos(janela.Grid), (QStringList{"Documento", "Parceiro", "Data", "Valor"}));
    }
}

TEST_F(DetalhesJanelaTest, AColumnTitleSortsTheDocumentsAndKeepsTheTotal) {
    executa(QDate(2025, 1, 1));
    const LinhaBalanco l = linhaDoRelatorio(relatorio.Qr_Relatorio(), linha("F", 2));
    TF_DetalhesBalanco janela(relatorio.filtros(), l, nullptr, QLocale::c());
    janela.abre();
    const int n = janela.Grid->model()->rowCount();
    // With only a few rows, an unsorted list could happen to be in order.
    ASSERT_GT(n, 5);

    janela.CliqueTitulo(janela.Grid, 8); // Valor
    // The grid gives formatted text, so the grouping commas are taken out before parsing:
    // "1,234.50" has to become 1234.50 to be compared as a number.
    std::vector<double> valores;
    for (int r = 0; r < n; ++r)
        valores.push_back(janela.Grid->model()
                              ->index(r, 8)
                              .data()
                              .toString()
                              .remove(u',')
                              .remove(u'(')
                              .toDouble());
    EXPECT_TRUE(std::is_sorted(valores.begin(), valores.end()));
    // Sorting must neither lose nor repeat documents.
    EXPECT_EQ(janela.Grid->model()->rowCount(), n);

    janela.CliqueTitulo(janela.Grid, 6); // Parceiro
    QStringList parceiros = coluna(janela.Grid, 6);
    QStringList ordenados = parceiros;
    std::sort(ordenados.begin(), ordenados.end());
    EXPECT_EQ(parceiros, ordenados);
    EXPECT_EQ(cabecalhos(janela.Grid), (QStringList{"Documento", "Parceiro", "Data", "Valor"}));
    // The order comes from the statement itself: a click on a title changes its ORDER BY and the
    // rows are read again, rather than being rearranged in the grid.
    EXPECT_TRUE(janela.Q_Detalhes.sqlText().endsWith(QStringLiteral("ORDER BY \"PARCEIRO\"")));
}

TEST_F(DetalhesJanelaTest, TheExportWritesTheDocumentsAsSpreadsheetAndPdf) {
    executa(QDate(2025, 1, 1));
    const LinhaBalanco l = linhaDoRelatorio(relatorio.Qr_Relatorio(), linha("F", 2));
    TF_DetalhesBalanco janela(relatorio.filtros(), l, nullptr, QLocale::c());
    janela.abre();
    QTemporaryDir out;
    // Given without an extension on purpose: the export has to add ".pdf", as the check for the
    // file expects.
    const QString pdf = out.filePath(QStringLiteral("docs"));
    exporta(janela, kPdf, pdf);
    ASSERT_TRUE(QFile::exists(pdf + QStringLiteral(".pdf")))
        << dialogs->messages.join(u'|').toStdString();
    const QString texto = zelto::test::pdfText(pdf + QStringLiteral(".pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Documentos da linha do Balanço Patrimonial")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(valor(*l.saldo))) << texto.toStdString();
    // Exactly one message: an extra warning would fail this even if the file was written.
    EXPECT_EQ(dialogs->messages, QStringList{QStringLiteral("Relatório exportado com sucesso")});
}

// The documents' spreadsheet is the accountant's, as the balance sheet's:
// captions in place of the statement's key columns, the amounts in their
// format and their total as a formula, the line's amount to the cent.
TEST_F(DetalhesJanelaTest, TheSpreadsheetExportIsTheAccountantsSheet) {
    executa(QDate(2025, 1, 1));
    const LinhaBalanco l = linhaDoRelatorio(relatorio.Qr_Relatorio(), linha("F", 2));
    TF_DetalhesBalanco janela(relatorio.filtros(), l, nullptr, QLocale::c());
    janela.abre();
    QTemporaryDir out;
    const QString xlsx = out.filePath(QStringLiteral("docs.xlsx"));
    exporta(janela, kPlanilha, xlsx);
    const auto wb = zelto::xlsx::test::readWorkbook(xlsx);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString() << dialogs->messages.join(u'|').toStdString();
    const auto& rows = wb.sheets.at(0).rows;
    // Reads a cell as text and gives an empty string outside the sheet, so a sheet that is too
    // short fails a comparison instead of crashing the test.
    auto texto = [&](std::size_t r, std::size_t c) {
        return r < rows.size() && c < rows[r].size() ? rows[r][c].value.toString() : QString();
    };
    EXPECT_EQ(texto(0, 0), QStringLiteral("Documentos da linha do Balanço Patrimonial"));
    EXPECT_EQ((QStringList{texto(3, 0), texto(3, 1), texto(3, 2), texto(3, 3)}),
              (QStringList{"Documento", "Parceiro", "Data", "Valor"}));
    for (const auto& row : rows)
        for (const auto& cell : row)
            EXPECT_FALSE(cell.value.toString().startsWith(QLatin1String("CODIGO_")))
                << cell.value.toString().toStdString();
    ASSERT_GT(rows.size(), 5u);
    // Rows 0 to 3 hold title, line, blank and captions, and the last row is the total. The loop
    // covers the documents in between.
    for (std::size_t r = 4; r + 1 < rows.size(); ++r)
        EXPECT_EQ(rows[r].at(3).format, QStringLiteral("#,##0.00;(#,##0.00)")) << r;
    const auto& total = rows.back();
    EXPECT_EQ(total.at(0).value.toString(), QStringLiteral("Total"));
    // Row 4 counted from 0 is row 5 in the sheet, and the total is the last row, so the range ends
    // one above it. With 27 documents there are 32 rows and the formula is =SUM(D5:D31).
    EXPECT_EQ(total.at(3).value.toString(), QStringLiteral("=SUM(D5:D%1)").arg(rows.size() - 1));
    // Compared as whole cents, so the value stored beside the formula may differ from the balance
    // by binary noise but not by a cent.
    EXPECT_EQ(std::llround(total.at(3).stored.toDouble() * 100), std::llround(*l.saldo * 100));
}

// Documents of twenty digits: the total the window's footer and the
// spreadsheet show is the exact decimal sum, to the cent, and a partner
// named like a formula is a text cell.
TEST_F(DetalhesJanelaTest, TwentyDigitAmountsAddUpToTheCent) {
    db::Query q;
    q.sql() << QStringLiteral(
        "select 'A-1' documento, 'Alfa' parceiro, to_date('31/12/2025', 'DD/MM/YYYY') data, "
        "12345678901234567890.12 valor from dual union all "
        "select 'A-2', '=1+1', null, 0.01 from dual union all "
        "select 'A-3', 'Gama', null, -0.10 from dual union all "
        "select 'A-4', 'Delta', null, null from dual");
    q.open();
    // 12345678901234567890.12 + 0.01 - 0.10, with the null amount adding nothing. A double holds
    // about seventeen digits and would lose the cents, so the sum has to stay decimal from the
    // first document to the text.
    const Decimal total = somaDocumentos(q);
    EXPECT_EQ(total.toString(), QStringLiteral("12345678901234567890.03"));
    EXPECT_EQ(report::NumberFormat(QString::fromLatin1(BalancoLayout::kAmountFormat))
                  .format(total, QLocale(QLocale::Portuguese, QLocale::Brazil)),
              QStringLiteral("12.345.678.901.234.567.890,03"));

    QTemporaryDir out;
    const QString arquivo = out.filePath(QStringLiteral("docs.xlsx"));
    {
        xlsx::WorkbookWriter w(arquivo);
        escrevePlanilhaDocumentos(w.addSheet(QStringLiteral("Documentos")), q,
                                  QStringLiteral("Linha"));
        // Committed and out of scope before the file is read back.
        w.commit();
    }
    const auto wb = zelto::xlsx::test::readWorkbook(arquivo);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const auto& rows = wb.sheets.at(0).rows;
    ASSERT_EQ(rows.size(), 9u); // title, line, blank, captions, four documents, total
    // Type "s" marks a shared string. Stored as a formula, this partner's name would be calculated
    // when the sheet is opened and would show 2.
    EXPECT_EQ(rows[5].at(1).type, QStringLiteral("s"));
    EXPECT_EQ(rows[5].at(1).value.toString(), QStringLiteral("=1+1"));
    // The range takes in the document without an amount; SUM passes over an empty cell.
    EXPECT_EQ(rows.back().at(3).value.toString(), QStringLiteral("=SUM(D5:D8)"));
    // A cell holds a double (the file keeps sixteen digits of it): the
    // decimal total's.
    EXPECT_DOUBLE_EQ(rows.back().at(3).stored.toDouble(), total.toDouble());
}

TEST_F(DetalhesJanelaTest, ADoubleClickOrEnterOnAPreviewedLineOpensItsDocuments) {
    TF_RBalancoPatrimonialFinanceiro form;
    form.FormShow(&form);
    form.selecionaEmpresa(0);
    form.Edt_DataInicio->setText(QStringLiteral("01/01/2025"));
    form.Edt_DataFim->setText(QStringLiteral("31/12/2025"));
    form.Edt_DataBase->setText(QStringLiteral("31/12/2025"));
    form.MAlmoxarifado->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));

    QStringList abertas; // each consultation window opened: its line and its footer
    int esperada = -1;
    // Called for both windows, and nested: the clicks inside the preview branch open the
    // consultation window, which comes back here and takes the first branch while the preview is
    // still being handled.
    dialogs->onModal = [&](QDialog* d) {
        if (auto* janela = qobject_cast<TF_DetalhesBalanco*>(d)) {
            // Keeps the part of the caption before the five blanks, which leaves out the line's
            // balance. The footer after it brings in the count and total.
            abertas << janela->L_Linha->text().section(QStringLiteral("     "), 0, 0) +
                           QStringLiteral(" | ") + janela->L_Total->text();
            return int(QDialog::Rejected);
        }
        auto* preview = qobject_cast<forms::TF_Preview*>(d);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        // The preview is really shown at a fixed size and its events are processed, because the
        // click position is worked out from the viewport's actual width.
        preview->resize(1000, 900);
        preview->show();
        QCoreApplication::processEvents();
        // Generates the pages; the document is read from the viewer on the next line.
        preview->ppViewer1->printToDevices();
        const report::Page* page = preview->ppViewer1->document()->page(0);
        const report::DisplayItem* item = page->findText(QStringLiteral("BOLETO BANCARIO"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return int(QDialog::Rejected);
        // The item's centre on the screen: the page is centred with its dead space.
        const double k = preview->ppViewer1->pixelsPerMm();
        const double largura = page->widthMm * k;
        QWidget* vp = preview->ppViewer1->viewport();
        // If the page and its dead space on both sides fit, the page is centred, otherwise it
        // starts after the dead space. With a viewport of 1000 pixels, a page of 800 and a dead
        // space of 10, 820 fits and the page starts at 100.
        const double x0 = largura + 2 * preview->ppViewer1->deadSpace() < vp->width()
                              ? (vp->width() - largura) / 2
                              : preview->ppViewer1->deadSpace();
        const QPoint ponto(int(x0 + item->rect.center().x() * k),
                           int(preview->ppViewer1->deadSpace() + item->rect.center().y() * k));
        // The viewer must map the point back to the same row, counted from 0, that the report run
        // beside it gives for this line.
        EXPECT_EQ(preview->ppViewer1->rowAt(ponto), esperada);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, ponto);
        // A click on the line chooses it; Enter opens it.
        QTest::mouseClick(vp, Qt::LeftButton, {}, ponto);
        preview->ppViewer1->setFocus();
        QTest::keyClick(preview->ppViewer1, Qt::Key_Return);
        // A point between the lines (in the page header) opens nothing.
        QTest::mouseDClick(
            vp, Qt::LeftButton, {},
            QPoint(int(x0 + 100 * k), int(preview->ppViewer1->deadSpace() + 10 * k)));
        preview->hide();
        return int(QDialog::Rejected);
    };
    form.setVisualizacao({}); // the printing base form's own preview window
    // A second run with the same filters as the form, used to learn which row the line has. It has
    // to come before the click on the preview button, because the handler compares against
    // esperada while that click is being processed.
    relatorio.prepara(
        filtros(0, 0, QDate(2025, 1, 1), QDate(2025, 12, 31), QDate(2025, 12, 31), false));
    esperada = linha("F", 2);
    form.B_VisualizaClick(form.B_Visualiza);
    // Two windows for three attempts: the double click and Enter each open one, and the double
    // click in the page header must open none.
    ASSERT_EQ(abertas.size(), 2) << abertas.join(u'\n').toStdString();
    EXPECT_EQ(abertas[0], abertas[1]);
    EXPECT_EQ(abertas[0], QStringLiteral("CLIENTES / 2 BOLETO BANCARIO | 27 documentos     "
                                         "Total: ") +
                              valor(135396.50));
}

} // namespace
} // namespace zelto::balanco
