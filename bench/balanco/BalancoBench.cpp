// balanco_bench --db FILE [--user NAME] [--runs N] [--inicio YYYY-MM-DD]
//               [--fim YYYY-MM-DD] [--base YYYY-MM-DD] [--empresa N] [--secoes] [--planos]
//               [--sql FILE] [--pragma SETTING]... [--primeira-pagina]
//               [--traducao] [--linhas]
//
// Opens the balance sheet lines statement (Qr_Relatorio) on a database made by
// "zdb demo --db FILE --scale S", as the report form does: the IN-list of key 1
// holds every active stock location, the six parameters are bound, the query
// is opened and every field of every row is read. One warm-up run, then N
// timed runs (default 5); prints each run, the median and the peak resident
// memory of the process. By default: all companies (0), the year 2025, the
// base date at its end, user BENCH, logged in as the host logs in (for the
// scale databases: ZELTO_DEMO_PASSWORD=bench-only).
//
// The timed runs of the statement are followed by as many passes over its
// main tables (the sum of the amounts of the receivables, payables, stock
// movements, bank movements, receipts and stock rows, one statement through
// the same dialect), and the ratio of the two medians is printed: the
// statement's cost in passes over the data it reads, which the load of the
// machine touches alike. The statement's peak memory is printed before the
// passes, which map more of the file.
//
// The module's statement runs through the balance sheet's own run
// (RelatorioBalanco: IN-list, parameters, Open), as the form and the batch
// program run it. --primeira-pagina then also times the report's first page
// on the screen device (the preview's viewer) after the statement returned.
//
// --secoes times each of the eleven sections alone (median of 3 runs) and
// --planos prints each section's EXPLAIN QUERY PLAN on the SQLite text the
// driver translates it to, so that a table scanned where an index should
// serve is visible. --sql FILE runs another text of the statement instead of
// the module's resource, to compare a variant; --pragma runs "PRAGMA SETTING"
// on the session first, to compare connection settings. --traducao prints the
// SQLite text of the statement (with --planos, its plan) and --linhas the rows
// of one run, each field as the query gives it, so that two texts of the
// statement can be compared line for line; both stop there.
#include "MedidaBalanco.h"

#include "balanco/LinhasBalanco.h"
#include "balanco/RelatorioBalanco.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/report/ReportViewer.h"
#include "server/Session.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

using namespace zelto;
using Clock = std::chrono::steady_clock;

namespace {

struct Opcoes {
    QString db;
    bench::OpcoesComuns comuns;
    // the dates and the company; the stock locations once read
    balanco::FiltrosBalanco filtros = bench::filtrosUsuais();
    bool secoes = false;
    bool planos = false;
    QString arquivoSql;  // another text of the statement, to compare variants
    QStringList pragmas; // connection settings to compare ("mmap_size=0")
    bool primeiraPagina = false;
    bool traducao = false; // print the SQLite text of the statement and stop
    bool linhas = false;   // print the rows of one run and stop, to compare variants
};

struct Secao {
    QString titulo; // "1. bank accounts (origem B)"
    QString texto;  // a statement of its own: the common subqueries and the section
};

void vincular(db::Query& q, const Opcoes& o) {
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), o.filtros.codigoEmpresa);
    q.setDateTime(QStringLiteral("DATA_INICIAL"), o.filtros.dataInicial);
    q.setDateTime(QStringLiteral("DATA_FINAL"), o.filtros.dataFinal);
    q.setDateTime(QStringLiteral("DATA_BASE"), o.filtros.dataBase);
    q.setFloat(QStringLiteral("CODIGO_EMPRESA_LOCAL"), 0);
    q.setInteger(QStringLiteral("ocultar_saldo_zero"), 0);
}

using bench::lerTudo;
using bench::mediana;

// The balance sheet's run as the form makes it: IN-list, parameters, Open.
void preparar(balanco::RelatorioBalanco& r, const Opcoes& o) {
    r.prepara(o.filtros);
}

// The module's statement through the run: seconds and rows.
std::pair<double, int> abrirELerRelatorio(const Opcoes& o) {
    const auto t0 = Clock::now();
    balanco::RelatorioBalanco r;
    preparar(r, o);
    const int linhas = lerTudo(r.Qr_Relatorio());
    return {std::chrono::duration<double>(Clock::now() - t0).count(), linhas};
}

// Opens the statement and reads every field of every row; seconds and rows.
// The IN-list is written first, as the form writes it before every run (a
// write that also empties what the session's routines keep between reads).
std::pair<double, int> abrirELer(const QString& texto, const Opcoes& o) {
    const auto t0 = Clock::now();
    balanco::RelatorioBalanco::gravaAlmoxarifados(o.filtros.almoxarifados);
    db::Query q;
    q.setSql(texto.split(QLatin1Char('\n')));
    vincular(q, o);
    q.open();
    const int linhas = lerTudo(q);
    q.close();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return {s, linhas};
}

// Statement, then the first page on the screen device: seconds of each.
std::pair<double, double> primeiraPagina(const Opcoes& o) {
    const auto t0 = Clock::now();
    balanco::RelatorioBalanco r;
    preparar(r, o);
    const auto t1 = Clock::now();
    report::ReportViewer viewer;
    viewer.resize(979, 692);
    viewer.setReport(&r.ppReport());
    viewer.printToDevices();
    if (viewer.availablePageCount() < 1)
        throw std::runtime_error("no first page");
    viewer.grab(); // painted once, as the preview shows it
    const auto t2 = Clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(),
            std::chrono::duration<double>(t2 - t1).count()};
}

// The eleven sections, each wrapped with the statement's common subqueries.
std::vector<Secao> secoes(const QString& relatorio) {
    const qsizetype corpo = relatorio.indexOf(QStringLiteral("\nselect linhas."));
    const QString comum = relatorio.left(corpo);
    const qsizetype de = relatorio.indexOf(QStringLiteral("\n  from (\n"), corpo);
    const qsizetype ate = relatorio.indexOf(QStringLiteral("\n       ) linhas"), de);
    const QString uniao = relatorio.mid(de + 10, ate - de - 10);
    const QStringList partes = uniao.split(QStringLiteral("\n        union all\n"));
    static const QRegularExpression titulo(QStringLiteral("^\\s*-- (\\d+\\. .*)$"),
                                           QRegularExpression::MultilineOption);
    std::vector<Secao> out;
    for (const QString& parte : partes) {
        const auto m = titulo.match(parte);
        out.push_back(
            {m.hasMatch() ? m.captured(1) : QStringLiteral("?"),
             comum + QStringLiteral("\nselect * from (\n") + parte + QStringLiteral("\n) secao")});
    }
    return out;
}

// One pass over the statement's main tables.
const char* const kUmaPassagem = R"(select (select sum(tr.valor) from zelto_fin.titulo_receber tr)
     + (select sum(tp.valor) from zelto_fin.titulo_pagar tp)
     + (select sum(me.quantidade) from zelto_mat.movimento_estoque me)
     + (select sum(mb.valor) from zelto_fin.movimento_bancario mb)
     + (select sum(rt.valor) from zelto_fin.recebimento_titulo rt)
     + (select sum(es.quantidade) from zelto_mat.estoque es) total
  from dual)";

void plano(server::Session& sessao, const QString& texto) {
    const QString sqlite = sessao.connection().translate(texto);
    const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + sqlite).toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(sessao.connection().handle(), sql.constData(), -1, &s, nullptr) !=
        SQLITE_OK) {
        std::printf("    (no plan: %s)\n", sqlite3_errmsg(sessao.connection().handle()));
        return;
    }
    std::map<int, int> profundidade;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int id = sqlite3_column_int(s, 0);
        const int pai = sqlite3_column_int(s, 1);
        const int nivel = pai == 0 ? 0 : profundidade[pai] + 1;
        profundidade[id] = nivel;
        std::printf("    %*s%s\n", 2 * nivel, "",
                    reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    }
    sqlite3_finalize(s);
}

long picoDeMemoriaKb() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

int uso() {
    std::fprintf(stderr, "usage: balanco_bench --db FILE [--user NAME] [--runs N] [--inicio D] "
                         "[--fim D] [--base D] [--empresa N] [--secoes] [--planos] [--sql FILE] "
                         "[--pragma SETTING]...\n");
    return 2;
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a benchmark may end on an unexpected exception
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Opcoes o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto valor = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        auto data = [&]() {
            const auto d = DateTime::fromIsoString(valor());
            if (!d)
                throw std::runtime_error("bad date after " + a.toStdString());
            return *d;
        };
        try {
            if (bench::lerOpcaoComum(args, i, o.comuns))
                continue;
            if (a == QLatin1String("--db"))
                o.db = valor();
            else if (a == QLatin1String("--inicio"))
                o.filtros.dataInicial = data();
            else if (a == QLatin1String("--fim"))
                o.filtros.dataFinal = data();
            else if (a == QLatin1String("--base"))
                o.filtros.dataBase = data();
            else if (a == QLatin1String("--empresa"))
                o.filtros.codigoEmpresa = valor().toDouble();
            else if (a == QLatin1String("--secoes"))
                o.secoes = true;
            else if (a == QLatin1String("--planos"))
                o.planos = true;
            else if (a == QLatin1String("--sql"))
                o.arquivoSql = valor();
            else if (a == QLatin1String("--pragma"))
                o.pragmas << valor();
            else if (a == QLatin1String("--primeira-pagina"))
                o.primeiraPagina = true;
            else if (a == QLatin1String("--traducao"))
                o.traducao = true;
            else if (a == QLatin1String("--linhas"))
                o.linhas = true;
            else
                return uso();
        } catch (const std::exception&) {
            return uso();
        }
    }
    if (o.db.isEmpty() || !QFileInfo::exists(o.db))
        return uso();

    try {
        // Logged in as the host logs in; the plans, the settings and the
        // translated text need the embedded engine's own session.
        const std::unique_ptr<db::Connection> conexao = bench::entrar(o.db, o.comuns.usuario);
        auto* embutida = dynamic_cast<server::Session*>(conexao.get());
        if (!embutida)
            throw std::runtime_error("--db must name a database of the embedded engine");
        server::Session& sessao = *embutida;
        db::Database database(QStringLiteral("Data_Base"));
        database.attach(&sessao);
        for (const QString& p : o.pragmas) {
            sessao.connection().executeNative(QStringLiteral("PRAGMA ") + p);
            std::printf("PRAGMA %s\n", qPrintable(p));
        }

        // Every active stock location the form accepts (of the chosen company,
        // of those the user may see), as if typed one a line on the form.
        o.filtros.almoxarifados = bench::almoxarifadosAtivos(o.filtros.codigoEmpresa);
        balanco::RelatorioBalanco::gravaAlmoxarifados(o.filtros.almoxarifados);
        std::printf(
            "database %s (%.0f MiB), user %s, companies %s, period %s to %s, base %s, "
            "%lld stock locations\n",
            qPrintable(o.db), QFileInfo(o.db).size() / 1048576.0, qPrintable(o.comuns.usuario),
            o.filtros.codigoEmpresa == 0 ? "all"
                                         : qPrintable(QString::number(o.filtros.codigoEmpresa)),
            qPrintable(o.filtros.dataInicial.date().toString(Qt::ISODate)),
            qPrintable(o.filtros.dataFinal.date().toString(Qt::ISODate)),
            qPrintable(o.filtros.dataBase.date().toString(Qt::ISODate)),
            static_cast<long long>(o.filtros.almoxarifados.size()));

        QString relatorio = balanco::qrRelatorioText();
        if (!o.arquivoSql.isEmpty()) {
            QFile f(o.arquivoSql);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + o.arquivoSql.toStdString());
            relatorio = QString::fromUtf8(f.readAll()).trimmed();
        }
        if (o.traducao) {
            std::printf("%s\n", qPrintable(sessao.connection().translate(relatorio)));
            if (o.planos)
                plano(sessao, relatorio);
            return 0;
        }
        if (o.linhas) {
            balanco::RelatorioBalanco::gravaAlmoxarifados(o.filtros.almoxarifados);
            db::Query q;
            q.setSql(relatorio.split(QLatin1Char('\n')));
            vincular(q, o);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                QStringList campos;
                for (int i = 0; i < q.fieldCount(); ++i)
                    campos << q.field(i).asString();
                std::printf("%s\n", qPrintable(campos.join(QLatin1Char('|'))));
            }
            return 0;
        }
        auto medir = [&] {
            return o.arquivoSql.isEmpty() ? abrirELerRelatorio(o) : abrirELer(relatorio, o);
        };
        const auto aquecimento = medir();
        std::printf("warm-up: %.3f s, %d rows\n", aquecimento.first, aquecimento.second);
        std::vector<double> tempos;
        for (int i = 0; i < o.comuns.execucoes; ++i) {
            const auto [s, linhas] = medir();
            tempos.push_back(s);
            std::printf("run %d: %.3f s, %d rows\n", i + 1, s, linhas);
        }
        std::printf("median of %d warm runs: %.3f s\n", o.comuns.execucoes, mediana(tempos));
        // The statement's own peak, before the passes map the rest of the file.
        std::printf("peak resident memory of the statement: %.1f MiB\n",
                    picoDeMemoriaKb() / 1024.0);
        const QString passagem = QString::fromUtf8(kUmaPassagem);
        abrirELer(passagem, o); // warm-up
        std::vector<double> passagens;
        for (int i = 0; i < o.comuns.execucoes; ++i)
            passagens.push_back(abrirELer(passagem, o).first);
        std::printf("one pass over the main tables, median of %d: %.3f s; the statement is %.2f "
                    "passes\n",
                    o.comuns.execucoes, mediana(passagens), mediana(tempos) / mediana(passagens));
        if (o.primeiraPagina) {
            std::vector<double> ts;
            for (int i = 0; i < o.comuns.execucoes; ++i) {
                const auto [consulta, pagina] = primeiraPagina(o);
                ts.push_back(pagina);
                std::printf("statement %.3f s, then first page on screen %.3f s\n", consulta,
                            pagina);
            }
            std::printf("median first page after the statement: %.3f s\n", mediana(ts));
        }

        if (o.secoes || o.planos) {
            for (const Secao& s : secoes(relatorio)) {
                std::printf("\nsection %s\n", qPrintable(s.titulo));
                if (o.secoes) {
                    std::vector<double> t;
                    int linhas = 0;
                    for (int i = 0; i < 3; ++i) {
                        const auto [segundos, n] = abrirELer(s.texto, o);
                        t.push_back(segundos);
                        linhas = n;
                    }
                    std::printf("  median of 3: %.3f s, %d rows\n", mediana(t), linhas);
                }
                if (o.planos)
                    plano(sessao, s.texto);
            }
        }
        std::printf("\npeak resident memory: %.1f MiB\n", picoDeMemoriaKb() / 1024.0);
    } catch (const db::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balanco_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
