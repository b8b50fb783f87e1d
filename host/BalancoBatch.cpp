#include "BalancoBatch.h"

#include "platform/xlsx/WorkbookWriter.h"

#include "platform/core/AtomicFile.h"

#include "balanco/DetalhesBalanco.h"
#include "balanco/RelatorioBalanco.h"
#include "platform/db/ConnectorRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/csv/CsvWriter.h"
#include "platform/ui/MaskedDateEdit.h"
#include "server/EmbeddedEngine.h"
#include "server/Login.h"
#include "server/postgres/PostgresEngine.h"
#include "session/U_ZELTO.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto::host {

namespace {

// The --db of this run, as given.
QString configuracaoDaExecucao;

// Every message of the batch: a connection setting quoted in it (ours, or
// the driver's in an error) never shows its password, nor does any repeat
// of this run's own.
void erro(const QString& text) {
    std::fprintf(stderr, "%s\n",
                 qUtf8Printable(db::withoutPasswords(text, configuracaoDaExecucao)));
    std::fflush(stderr);
}

// Progress goes to a terminal only: a log file of a night run stays clean.
bool terminal() {
    static const bool tty = isatty(fileno(stderr)) != 0;
    return tty;
}

void progresso(const QString& text, bool fim = false) {
    if (!terminal())
        return;
    std::fprintf(stderr, "\r%s\033[K%s", qUtf8Printable(text), fim ? "\n" : "");
    std::fflush(stderr);
}

std::optional<DateTime> data(const QString& texto) {
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return DateTime::fromDate(d);
}

std::optional<double> numero(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return double(n);
}

// The server's readable text of a database error.
QString mensagemLegivel(const db::DatabaseError& e) {
    try {
        db::Query q;
        q.sql() << QStringLiteral("select zelto.pkg_erro.mensagem_erro(:texto) mensagem from dual");
        q.setText(QStringLiteral("texto"), e.text());
        q.open();
        const QString m = q.fieldByName(QStringLiteral("MENSAGEM")).asString();
        return m.isEmpty() ? e.text() : m;
    } catch (...) {
        return e.text();
    }
}

// The lines as CSV, in an AtomicFile: the asked name gets the whole file or
// nothing. Throws FileWriteError with the reason.
void escreveCsv(db::Query& q, const QString& destino) {
    AtomicFile f(destino);
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    for (int c = 0; c < q.fieldCount(); ++c)
        out << (c ? "," : "") << csv::field(q.field(c).fieldName());
    out << "\n";
    db::ForwardOnlyPass passagem(q); // one pass: the rows written are let go
    for (q.first(); !q.eof(); q.next()) {
        for (int c = 0; c < q.fieldCount(); ++c)
            out << (c ? "," : "") << csv::value(q.field(c).value(), q.field(c).dataType());
        out << "\n";
    }
    out.flush();
    f.commit();
}

// The message of a failed output: the writer's own when it already names the
// file, else the reason after the file's name.
QString falhaAoGravar(const QString& arquivo, const QString& motivo) {
    const QString inicio = QStringLiteral("Não foi possível gravar \"%1\"").arg(arquivo);
    if (motivo.startsWith(QStringLiteral("Não foi possível gravar")) ||
        motivo.startsWith(QStringLiteral("O caminho ")) ||
        motivo.startsWith(QStringLiteral("A pasta ")))
        return motivo;
    return motivo.isEmpty() ? inicio + QLatin1Char('.') : inicio + QStringLiteral(": ") + motivo;
}

// An output of this run, known by the file it became, so that a run failing
// later takes it back and nothing a user could take for a finished report is
// left: the file it replaced (kept aside under a temporary name while the run
// goes on) comes back, a new one is removed, and a file that something else
// has since put there stays.
struct SaidaGravada {
    QString arquivo;
    QString anterior; // the replaced file, kept; empty when there was none
    bool concluida = false;
    QByteArray caminho;
    dev_t dispositivo = 0;
    ino_t numero = 0;
};

// Marks the output finished, knowing the file it became.
void conclui(SaidaGravada& g) {
    g.caminho = QFile::encodeName(AtomicFile::resolve(g.arquivo));
    struct stat st {};
    if (g.caminho.isEmpty() || ::stat(g.caminho.constData(), &st) != 0)
        return;
    g.concluida = true;
    g.dispositivo = st.st_dev;
    g.numero = st.st_ino;
}

void desfazGravadas(std::vector<SaidaGravada>& gravadas) {
    for (const SaidaGravada& g : gravadas) {
        struct stat st {};
        const bool nossa = g.concluida && ::stat(g.caminho.constData(), &st) == 0 &&
                           st.st_dev == g.dispositivo && st.st_ino == g.numero;
        if (nossa && !g.anterior.isEmpty() && AtomicFile::restorePrevious(g.anterior, g.arquivo))
            continue;
        if (nossa)
            ::unlink(g.caminho.constData());
        if (!g.anterior.isEmpty())
            ::unlink(QFile::encodeName(g.anterior).constData());
    }
    gravadas.clear();
}

// The run is finished: the replaced files kept aside go.
void confirmaGravadas(std::vector<SaidaGravada>& gravadas) {
    for (const SaidaGravada& g : gravadas)
        if (!g.anterior.isEmpty())
            ::unlink(QFile::encodeName(g.anterior).constData());
    gravadas.clear();
}

// Two outputs are the same file when their paths reach one file, through
// links or other spellings of the folder.
QString mesmoArquivo(const QString& caminho) {
    QString alvo = AtomicFile::resolve(caminho);
    if (alvo.isEmpty())
        alvo = QFileInfo(caminho).absoluteFilePath();
    const QFileInfo info(alvo);
    const QString pasta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (pasta.isEmpty() ? info.absolutePath() : pasta) + QLatin1Char('/') + info.fileName();
}

// The razao_social of a company list's row with the key; nullopt when the
// list (the companies the user may see) has none.
std::optional<QString> linhaDaLista(const QString& sql, double codigo) {
    db::Query q;
    q.setSql(sql.split(QLatin1Char('\n')));
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() == codigo)
            return q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    return std::nullopt;
}

} // namespace

const std::vector<OpcaoBalanco>& opcoesBalanco() {
    static const std::vector<OpcaoBalanco> opcoes = {
        {"--db", "ARQUIVO", "Banco de dados: arquivo ou configuração de conexão."},
        {"--user", "NOME", "Usuário do banco."},
        {"--demo", nullptr, "Usa as senhas da configuração do banco de demonstração."},
        {"--empresa", "N", "Empresa do balanço."},
        {"--empresa-local", "N", "Empresa local (0: todas)."},
        {"--periodo", "DD/MM/AAAA DD/MM/AAAA", "Datas inicial e final do período."},
        {"--data-base", "DD/MM/AAAA", "Data-base dos saldos."},
        {"--almoxarifado", "3,5,12", "Almoxarifados da empresa, separados por vírgula."},
        {"--ocultar-saldo-zero", nullptr, "Omite as linhas de saldo zero."},
        {"--pdf", "SAIDA.pdf", "Grava o relatório em PDF."},
        {"--xlsx", "SAIDA.xlsx", "Grava a planilha do balanço."},
        {"--csv", "SAIDA.csv", "Grava as linhas em CSV."},
        {"--detalhes", "SAIDA.csv", "Grava em CSV os documentos de cada linha."},
        {"--detalhes-xlsx", "SAIDA.xlsx", "Grava os documentos de cada linha em planilha."},
        {"--help", nullptr, "Mostra esta ajuda."},
    };
    return opcoes;
}

QString usoBalanco() {
    return QStringLiteral(
        "uso: zelto-balanco --db ARQUIVO --user NOME [--demo] --empresa N --empresa-local N "
        "--periodo DD/MM/AAAA DD/MM/AAAA --data-base DD/MM/AAAA --almoxarifado 3,5,12 "
        "[--ocultar-saldo-zero] (--pdf SAIDA.pdf | --xlsx SAIDA.xlsx | --csv SAIDA.csv | "
        "--detalhes SAIDA.csv | --detalhes-xlsx SAIDA.xlsx)...");
}

QString ajudaBalanco() {
    QString texto = usoBalanco() + QStringLiteral("\n\nOpções:\n");
    for (const OpcaoBalanco& o : opcoesBalanco()) {
        QString nome = QString::fromLatin1(o.nome);
        if (o.valor)
            nome += QLatin1Char(' ') + QString::fromUtf8(o.valor);
        texto += QStringLiteral("  %1  %2\n").arg(nome, -34).arg(QString::fromUtf8(o.descricao));
    }
    return texto;
}

std::optional<ArgumentosBalanco> leArgumentosBalanco(const QStringList& args, QString& falha) {
    ArgumentosBalanco a;
    std::vector<QString> opcoesDeSaida; // beside a.saidas: the option that named each
    bool empresa = false, empresaLocal = false, periodo = false, base = false, almox = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& op = args[i];
        // Only the table's options: what --help and the manual page list is
        // all the parser takes.
        if (std::none_of(opcoesBalanco().begin(), opcoesBalanco().end(),
                         [&](const OpcaoBalanco& o) { return op == QLatin1String(o.nome); })) {
            falha = QStringLiteral("opção desconhecida: %1").arg(op);
            return std::nullopt;
        }
        auto valor = [&](QString& out) {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
                falha = QStringLiteral("falta o valor de %1").arg(op);
                return false;
            }
            out = args[++i];
            return true;
        };
        auto umaData = [&](DateTime& out) {
            QString t;
            if (!valor(t))
                return false;
            const auto d = data(t);
            if (!d) {
                falha = QStringLiteral("data inválida em %1: %2").arg(op, t);
                return false;
            }
            out = *d;
            return true;
        };
        auto codigo = [&](double& out) {
            QString t;
            if (!valor(t))
                return false;
            const auto n = numero(t);
            if (!n) {
                falha = QStringLiteral("código inválido em %1: %2").arg(op, t);
                return false;
            }
            out = *n;
            return true;
        };
        auto saida = [&](SaidaBalanco::Tipo tipo) {
            QString t;
            if (!valor(t))
                return false;
            const QString chave = mesmoArquivo(t);
            for (std::size_t k = 0; k < a.saidas.size(); ++k)
                if (mesmoArquivo(a.saidas[k].arquivo) == chave) {
                    falha = QStringLiteral("o arquivo %1 foi informado para duas saídas (%2 e "
                                           "%3); cada saída precisa do seu")
                                .arg(t, opcoesDeSaida[k], op);
                    return false;
                }
            a.saidas.push_back({tipo, t});
            opcoesDeSaida.push_back(op);
            return true;
        };
        bool ok = true;
        if (op == QLatin1String("--db"))
            ok = valor(a.db);
        else if (op == QLatin1String("--user"))
            ok = valor(a.usuario);
        else if (op == QLatin1String("--demo"))
            a.demo = true;
        else if (op == QLatin1String("--empresa"))
            ok = empresa = codigo(a.empresa);
        else if (op == QLatin1String("--empresa-local"))
            ok = empresaLocal = codigo(a.empresaLocal);
        else if (op == QLatin1String("--periodo"))
            ok = periodo = umaData(a.dataInicial) && umaData(a.dataFinal);
        else if (op == QLatin1String("--data-base"))
            ok = base = umaData(a.dataBase);
        else if (op == QLatin1String("--almoxarifado"))
            ok = almox = valor(a.almoxarifado);
        else if (op == QLatin1String("--ocultar-saldo-zero"))
            a.ocultarSaldoZero = true;
        else if (op == QLatin1String("--pdf"))
            ok = saida(SaidaBalanco::Tipo::Pdf);
        else if (op == QLatin1String("--xlsx"))
            ok = saida(SaidaBalanco::Tipo::Xlsx);
        else if (op == QLatin1String("--csv"))
            ok = saida(SaidaBalanco::Tipo::Csv);
        else if (op == QLatin1String("--detalhes"))
            ok = saida(SaidaBalanco::Tipo::Detalhes);
        else if (op == QLatin1String("--detalhes-xlsx"))
            ok = saida(SaidaBalanco::Tipo::DetalhesXlsx);
        else {
            falha = QStringLiteral("opção desconhecida: %1").arg(op);
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }
    const char* falta = a.db.isEmpty()        ? "--db"
                        : a.usuario.isEmpty() ? "--user"
                        : !empresa            ? "--empresa"
                        : !empresaLocal       ? "--empresa-local"
                        : !periodo            ? "--periodo"
                        : !base               ? "--data-base"
                        : !almox              ? "--almoxarifado"
                                              : nullptr;
    if (falta) {
        falha = QStringLiteral("falta %1").arg(QLatin1String(falta));
        return std::nullopt;
    }
    if (a.saidas.empty()) {
        falha = QStringLiteral("informe ao menos uma saída (--pdf, --xlsx ou --csv)");
        return std::nullopt;
    }
    return a;
}

int executaBalanco(const QStringList& args) {
    QString falha;
    const auto lidos = leArgumentosBalanco(args, falha);
    if (!lidos) {
        erro(QStringLiteral("zelto-balanco: %1").arg(falha));
        erro(usoBalanco());
        return 2;
    }
    const ArgumentosBalanco& a = *lidos;
    configuracaoDaExecucao = a.db;
    server::registerEmbeddedEngine();
    server::postgres::registerPostgresEngine();
    const std::optional<QString> arquivo = db::embeddedFilePath(a.db);
    if (arquivo && !QFileInfo::exists(*arquivo)) {
        erro(QStringLiteral("Banco de dados não encontrado: \"%1\".").arg(a.db));
        return 1;
    }
    // An output whose folder is missing is told before anything runs, in
    // the same words whatever the kind of file.
    for (const SaidaBalanco& s : a.saidas) {
        const QString pasta = QFileInfo(s.arquivo).absolutePath();
        if (!QFileInfo(pasta).isDir()) {
            erro(QStringLiteral("Não foi possível gravar \"%1\": a pasta \"%2\" não existe.")
                     .arg(s.arquivo, QDir::toNativeSeparators(pasta)));
            return 1;
        }
        // A device, FIFO, socket or folder is never replaced by a file.
        try {
            AtomicFile::checkTarget(s.arquivo);
        } catch (const FileWriteError& e) {
            erro(e.text());
            return 1;
        }
    }
    // What a killed run of an output left behind goes before this one writes.
    for (const SaidaBalanco& s : a.saidas)
        for (const QString& resto : AtomicFile::removeAbandoned(s.arquivo))
            erro(QStringLiteral("Removido \"%1\", deixado por uma execução interrompida.")
                     .arg(QDir::toNativeSeparators(resto)));

    std::unique_ptr<db::Connection> sessao;
    try {
        // No prompt: a night run has nobody to answer it.
        sessao = server::logIn({a.db, a.usuario, a.demo, {}});
    } catch (const server::LoginError& e) {
        erro(e.text());
        return 1;
    } catch (const db::DatabaseError& e) {
        erro(QStringLiteral("Não foi possível conectar ao banco de dados: %1").arg(e.text()));
        return 1;
    } catch (const std::exception& e) {
        erro(QString::fromUtf8(e.what()));
        return 1;
    }
    db::Database database(QStringLiteral("Data_Base"));
    database.attach(sessao.get());

    std::vector<SaidaGravada> gravadas;
    try {
        // The form's two lists: only companies the user may see can be chosen.
        const auto empresa = a.empresa == 0 ? std::optional<QString>(QStringLiteral(" <Todas>"))
                                            : linhaDaLista(balanco::sqlEmpresa(), a.empresa);
        if (!empresa) {
            erro(QStringLiteral("A empresa %1 não existe ou o usuário %2 não tem acesso a ela.")
                     .arg(a.empresa)
                     .arg(sessao->userName()));
            return 1;
        }
        const auto empresaLocal = linhaDaLista(balanco::sqlEmpresaLocal(), a.empresaLocal);
        if (!empresaLocal) {
            erro(QStringLiteral(
                     "A empresa local %1 não existe ou o usuário %2 não tem acesso a ela.")
                     .arg(a.empresaLocal)
                     .arg(sessao->userName()));
            return 1;
        }
        if (a.empresa != 0)
            sessao->execute(
                QStringLiteral("BEGIN ZELTO.PKG_ZELTO.SET_EMPRESA(:empresa); END;"),
                {db::Param{QStringLiteral("empresa"), db::ParamType::Float, Variant(a.empresa)}});

        balanco::FiltrosBalanco f;
        f.codigoEmpresa = a.empresa;
        f.codigoEmpresaLocal = a.empresaLocal;
        f.dataInicial = a.dataInicial;
        f.dataFinal = a.dataFinal;
        f.dataBase = a.dataBase;
        f.almoxarifados = a.almoxarifado.split(QLatin1Char(','));
        f.ocultarSaldoZero = a.ocultarSaldoZero;

        balanco::RelatorioBalanco relatorio;
        const QString usuario = session::UsuarioConectado();
        const auto texto = [](DateTime d) {
            return d.isGiven() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        };
        relatorio.setAntesDeImprimir([&](balanco::BalancoCabecalho& c) {
            c.empresaLocal = *empresaLocal;
            c.empresa = *empresa;
            c.dataInicial = texto(f.dataInicial);
            c.dataFinal = texto(f.dataFinal);
            c.dataBase = texto(f.dataBase);
            c.almoxarifados = relatorio.almoxarifado();
            c.nomeUsuario = usuario;
        });
        // The lines and every document behind them read one picture of the
        // database, whatever others post while the run reads.
        const db::Snapshot foto(*sessao);
        progresso(QStringLiteral("Executando a consulta..."));
        relatorio.prepara(f);
        progresso(QStringLiteral("Consulta concluída: %1 linhas.")
                      .arg(relatorio.Qr_Relatorio().recordCount()),
                  true);

        for (const SaidaBalanco& s : a.saidas) {
            QString falha;
            SaidaGravada& gravada = gravadas.emplace_back();
            gravada.arquivo = s.arquivo;
            try {
                gravada.anterior = AtomicFile::keepPrevious(s.arquivo);
                if (s.tipo == SaidaBalanco::Tipo::Pdf) {
                    const auto r = relatorio.imprimePdf(
                        s.arquivo, QDateTime::currentDateTime(), [&](int pagina) {
                            progresso(QStringLiteral("%1: página %2").arg(s.arquivo).arg(pagina));
                        });
                    progresso(QStringLiteral("%1: %2 páginas").arg(s.arquivo).arg(r.pages), true);
                    if (!r.ok)
                        falha = falhaAoGravar(s.arquivo, r.error);
                } else if (s.tipo == SaidaBalanco::Tipo::Csv) {
                    escreveCsv(relatorio.Qr_Relatorio(), s.arquivo);
                } else if (s.tipo == SaidaBalanco::Tipo::Detalhes ||
                           s.tipo == SaidaBalanco::Tipo::DetalhesXlsx) {
                    // The documents behind every line, with the run's filters and IN-list.
                    progresso(QStringLiteral("%1: lendo os documentos...").arg(s.arquivo));
                    const qint64 n = s.tipo == SaidaBalanco::Tipo::Detalhes
                                         ? balanco::escreveDetalhesCsv(f, s.arquivo)
                                         : balanco::escreveDetalhesXlsx(f, s.arquivo);
                    progresso(QStringLiteral("%1: %2 documentos").arg(s.arquivo).arg(n), true);
                } else {
                    // The same sheet as the report form's spreadsheet export.
                    relatorio.gravaPlanilha(s.arquivo);
                }
            } catch (const FileWriteError& e) {
                falha = e.text();
            } catch (const xlsx::XlsxError& e) {
                falha = falhaAoGravar(s.arquivo, e.text());
            } catch (const db::DatabaseError&) {
                throw;
            } catch (const std::runtime_error& e) {
                falha = falhaAoGravar(s.arquivo, QString::fromUtf8(e.what()));
            }
            if (!falha.isEmpty()) {
                progresso(QString());
                desfazGravadas(gravadas);
                erro(falha);
                return 1;
            }
            conclui(gravada);
        }
        confirmaGravadas(gravadas);
    } catch (const balanco::FiltroRecusado& recusa) {
        progresso(QString());
        desfazGravadas(gravadas);
        erro(recusa.mensagem());
        return 1;
    } catch (const db::DatabaseError& e) {
        progresso(QString());
        desfazGravadas(gravadas);
        erro(mensagemLegivel(e));
        return 1;
    } catch (const std::exception& e) {
        progresso(QString());
        desfazGravadas(gravadas);
        erro(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}

} // namespace zelto::host
