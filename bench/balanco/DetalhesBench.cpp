// detalhes_bench --db FILE [--user NAME] [--runs N] [--empresa N] [--secoes]
//
// The documents behind the balance sheet lines on a "zdb demo --scale S"
// database, against the lines statement itself (all companies by default, the
// year 2025, base date at its end, every active stock location, user BENCH):
//   1. the lines statement (the run: IN-list, parameters, Open, every row);
//   2. the batch's --detalhes: every line's documents written as CSV;
//   3. the consultation window of the largest customer line (the collection
//      type with the most open titles): made, read and totalled, as the
//      preview opens it.
// One warm-up run each, then the median of N (default 5) warm runs, and the
// ratio of 2 to 1. --secoes adds each section's documents alone.
#include "balanco/DetalhesBalanco.h"
#include "balanco/RelatorioBalanco.h"
#include "balanco/U_DetalhesBalanco.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "server/Session.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zelto;
using Clock = std::chrono::steady_clock;

namespace {

double segundos(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double mede(const char* nome, int execucoes, const std::function<void()>& f) {
    std::printf("%s: warm-up %.3f s;", nome, segundos(f));
    std::vector<double> t;
    for (int i = 0; i < execucoes; ++i) {
        t.push_back(segundos(f));
        std::printf(" %.3f", t.back());
    }
    const double m = mediana(t);
    std::printf("; median %.3f s\n", m);
    std::fflush(stdout);
    return m;
}

int uso() {
    std::fprintf(stderr, "usage: detalhes_bench --db FILE [--user NAME] [--runs N] [--empresa N] "
                         "[--secoes]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString arquivo, usuario = QStringLiteral("BENCH");
    int execucoes = 5;
    double empresa = 0;
    bool porSecao = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto valor = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--db"))
            arquivo = valor();
        else if (a == QLatin1String("--user"))
            usuario = valor();
        else if (a == QLatin1String("--runs"))
            execucoes = std::max(1, valor().toInt());
        else if (a == QLatin1String("--empresa"))
            empresa = valor().toDouble();
        else if (a == QLatin1String("--secoes"))
            porSecao = true;
        else
            return uso();
    }
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        return uso();

    try {
        server::Session sessao(arquivo, usuario);
        db::Database database(QStringLiteral("Data_Base"));
        database.attach(&sessao);

        balanco::FiltrosBalanco f;
        f.codigoEmpresa = empresa;
        f.dataInicial = DateTime::fromYmdHms(2025, 1, 1);
        f.dataFinal = DateTime::fromYmdHms(2025, 12, 31);
        f.dataBase = DateTime::fromYmdHms(2025, 12, 31);
        const db::ResultSet ativos = sessao.execute(
            QStringLiteral("select codigo_almoxarifado from zelto_mat.almoxarifado where ativo = 1 "
                           "order by codigo_almoxarifado"),
            {});
        for (const auto& linha : ativos.rows)
            f.almoxarifados << QString::number(linha.at(0).toInt64());
        std::printf("database %s (%.0f MiB), user %s, companies %s, 2025, %lld stock locations\n",
                    qPrintable(arquivo), QFileInfo(arquivo).size() / 1048576.0, qPrintable(usuario),
                    empresa == 0 ? "all" : qPrintable(QString::number(empresa)),
                    static_cast<long long>(f.almoxarifados.size()));

        // 1. The lines statement, every field of every row.
        int linhas = 0;
        const double tLinhas = mede("lines statement", execucoes, [&] {
            balanco::RelatorioBalanco r;
            r.prepara(f);
            db::Query& q = r.Qr_Relatorio();
            linhas = 0;
            for (q.first(); !q.eof(); q.next())
                ++linhas;
        });
        std::printf("  %d lines\n", linhas);

        // 2. The batch's --detalhes (the IN-list is the run's, as in the batch).
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("detalhes.csv"));
        qint64 documentos = 0;
        const double tDetalhes = mede("--detalhes, every line's documents as CSV", execucoes,
                                      [&] { documentos = balanco::escreveDetalhesCsv(f, csv); });
        std::printf("  %lld documents, %.1f MiB; ratio to the lines statement: %.2f\n",
                    static_cast<long long>(documentos), QFileInfo(csv).size() / 1048576.0,
                    tDetalhes / tLinhas);

        if (porSecao) {
            for (int s = 1; s <= balanco::kSecoesDetalhes; ++s) {
                int n = 0;
                const QByteArray nome =
                    ("  section " + QString::number(s) + " " + balanco::nomeSecaoDetalhes(s))
                        .toUtf8();
                mede(nome.constData(), 3, [&] {
                    db::Query q;
                    q.setSql(balanco::qrDetalhesSql(s));
                    balanco::vinculaDetalhes(q, f);
                    q.open();
                    n = 0;
                    for (q.first(); !q.eof(); q.next())
                        ++n;
                });
                std::printf("    %d documents\n", n);
            }
        }

        // 3. The largest customer line in the consultation window.
        balanco::RelatorioBalanco r;
        r.prepara(f);
        db::Query& q = r.Qr_Relatorio();
        int maior = -1, maiorDocumentos = -1;
        for (int row = 0; row < q.recordCount(); ++row) {
            const balanco::ChaveLinha k = balanco::chaveDaLinha(q, row);
            if (k.origem != QLatin1String("F"))
                continue;
            db::Query d;
            d.setSql(balanco::qrDetalhesSql(2));
            balanco::vinculaDetalhes(d, f, k);
            d.open();
            if (d.recordCount() > maiorDocumentos) {
                maiorDocumentos = d.recordCount();
                maior = row;
            }
        }
        if (maior < 0)
            throw std::runtime_error("no customer line");
        const balanco::LinhaBalanco linha = balanco::linhaDoRelatorio(q, maior);
        std::printf("largest customer line: %s (%d documents)\n",
                    qPrintable(linha.descricaoSubgrupo), maiorDocumentos);
        mede("consultation window of that line", execucoes, [&] {
            balanco::TF_DetalhesBalanco janela(r.filtros(), linha);
            janela.abre();
            janela.Grid->model()->index(0, 8).data(); // the first row, as the grid paints it
        });
    } catch (const db::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "detalhes_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
