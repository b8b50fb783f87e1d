/*
 * Takes one run of the balance sheet from the filters to an open statement, then hands the rows to
 * a printer, a spreadsheet or a PDF. prepara must come before the output methods: it checks the
 * period, fills the IN-list, looks the codes up among the active stock locations, and then closes,
 * rebinds and reopens the query that the pipeline and the layout read. The IN-list is the link
 * between steps, since the lookup finds the chosen codes there and not in its arguments. A refused
 * filter leaves by exception before the query is closed.
 */
#include "RelatorioBalanco.h"

#include "PlanilhaBalanco.h"

#include "session/U_ZELTO.h"

#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"

#include <QSet>
#include <limits>

namespace zelto::balanco {

namespace {

// The statement of the company list: the companies the user may see, in code order.
const char* const kQ_Empresa = R"(select tmp.codigo_empresa
   ,   tmp.razao_social
   ,   tmp.descricao
  from (select codigo_empresa
           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social
           ,    razao_social   descricao
         from zelto_fis.empresa
        where zelto.permissao_empresa(empresa.codigo_empresa) = 1
       ) tmp
 order by tmp.codigo_empresa)";

// The local-company list: the same rows after a first row 0, " <Todas>".
const char* const kQ_EmpresaLocal = R"(select tmp.codigo_empresa
   ,   tmp.razao_social
   ,   tmp.descricao
  from (select codigo_empresa
           ,   '('||to_char(codigo_empresa,'00')||') '||razao_social razao_social
           ,    razao_social   descricao
         from zelto_fis.empresa
        where zelto.permissao_empresa(empresa.codigo_empresa) = 1
        union all
        select 0 codigo_empresa
           ,  ' <Todas>' razao_social
           ,  ' <Todas>' descricao
         from zelto.dual
       ) tmp
 order by tmp.codigo_empresa)";
// Used both to write the list and as :chave in the lookup of stock locations; the two must stay
// the same key.
constexpr qint32 kChaveAlmoxarifados = 1; // the IN-list key of the chosen stock locations
} // namespace

FiltroRecusado::FiltroRecusado(const QString& mensagem, CampoBalanco campo)
    : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem), campo_(campo) {}

ErroConversao::ErroConversao(const QString& linha)
    : std::runtime_error(
          QStringLiteral("'%1' não é um valor inteiro válido.").arg(linha).toStdString()) {}

// The pipeline is built on query_, so query_ must stay declared before it in the class: members
// are constructed in that order and destroyed in reverse.
RelatorioBalanco::RelatorioBalanco(const QString& databaseName)
    : query_(databaseName), pipeline_(query_) {
    query_.setSql(qrRelatorioSql());
    layout_.setPipeline(&pipeline_);
    // A callback, so the session is asked for the logo when the layout wants it and not at
    // construction; without a logo the layout gets a null image.
    layout_.setLogotipo([] {
        const std::unique_ptr<QImage> logo = session::LogotipoEmpresa();
        return logo ? *logo : QImage();
    });
}

qint32 RelatorioBalanco::codigoDaLinha(const QString& linha) {
    qsizetype i = 0;
    while (i < linha.size() && linha[i] == QLatin1Char(' '))
        ++i;
    bool negativo = false;
    if (i < linha.size() && (linha[i] == QLatin1Char('-') || linha[i] == QLatin1Char('+')))
        negativo = linha[i++] == QLatin1Char('-');
    // Reached by "", by blanks alone and by a lone sign: no digit follows, so the line is refused
    // and not read as 0.
    if (i == linha.size())
        throw ErroConversao(linha);
    qint64 valor = 0;
    for (; i < linha.size(); ++i) {
        const QChar c = linha[i];
        // Trailing blanks are refused too: "12 " throws at its last character.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ErroConversao(linha);
        valor = valor * 10 + (c.unicode() - '0');
        // The sign is not applied yet, so the limit is one above the largest qint32: 2147483648
        // must pass here for "-2147483648" to be accepted. Testing after each digit also keeps a
        // very long line from overflowing valor.
        if (valor > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw ErroConversao(linha);
    }
    if (negativo)
        valor = -valor;
    // With the sign applied, "2147483648" is refused here and "-2147483648" passes as the smallest
    // qint32.
    if (valor > std::numeric_limits<qint32>::max() || valor < std::numeric_limits<qint32>::min())
        throw ErroConversao(linha);
    return qint32(valor);
}

void vinculaFiltros(db::Query& q, const FiltrosBalanco& f) {
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), f.codigoEmpresa);
    q.setDateTime(QStringLiteral("DATA_INICIAL"), f.dataInicial);
    q.setDateTime(QStringLiteral("DATA_FINAL"), f.dataFinal);
    q.setDateTime(QStringLiteral("DATA_BASE"), f.dataBase);
    q.setFloat(QStringLiteral("CODIGO_EMPRESA_LOCAL"), f.codigoEmpresaLocal);
    q.setInteger(QStringLiteral("ocultar_saldo_zero"), f.ocultarSaldoZero ? 1 : 0);
}

QString sqlEmpresa() {
    return QString::fromUtf8(kQ_Empresa);
}

QString sqlEmpresaLocal() {
    return QString::fromUtf8(kQ_EmpresaLocal);
}

QString RelatorioBalanco::gravaAlmoxarifados(const QStringList& linhas) {
    // Emptied first, or codes of an earlier run would stay among the chosen ones.
    session::LimpaClausulaIn(kChaveAlmoxarifados);
    QString juntos;
    for (const QString& linha : linhas) {
        // Only a line without any character is skipped; a line of blanks goes on to codigoDaLinha,
        // which throws.
        if (linha.isEmpty())
            continue;
        session::InsereClausulaIn(kChaveAlmoxarifados, Variant::fromInteger(codigoDaLinha(linha)));
        // Lines "10", "" and "20" give "10,20,"; prepara cuts the last comma.
        juntos += linha + QLatin1Char(',');
    }
    return juntos;
}

// The statement finds the chosen codes through the IN-list, so gravaAlmoxarifados must have
// written the same codes before; a code not in the list would come back as missing.
QList<qint32> RelatorioBalanco::almoxarifadosInexistentes(const QList<qint32>& codigos,
                                                          double codigoEmpresa) {
    // The same locations as the form's lookup offers: active, of a company the
    // user may see, of the chosen company when there is one.
    db::Query q;
    q.sql() << QStringLiteral("select a.codigo_almoxarifado")
            << QStringLiteral("  from zelto_mat.almoxarifado a")
            << QStringLiteral(" where a.ativo = 1")
            << QStringLiteral("   and zelto.permissao_empresa(a.codigo_empresa) = 1")
            << QStringLiteral("   and (:codigo_empresa = 0 or a.codigo_empresa = :codigo_empresa)")
            << QStringLiteral("   and a.codigo_almoxarifado in (select c.numero")
            << QStringLiteral("                                   from zelto.clausula_in c")
            << QStringLiteral("                                  where c.chave = :chave)");
    q.setFloat(QStringLiteral("codigo_empresa"), codigoEmpresa);
    q.setInteger(QStringLiteral("chave"), kChaveAlmoxarifados);
    q.open();
    QSet<qint64> ativos;
    for (q.first(); !q.eof(); q.next())
        ativos.insert(q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger());
    QList<qint32> faltam;
    // With 10 active, the codes 10, 99, 99 give just 99, once.
    for (qint32 codigo : codigos)
        if (!ativos.contains(codigo) && !faltam.contains(codigo))
            faltam << codigo;
    return faltam;
}

QString RelatorioBalanco::mensagemAlmoxarifadosInexistentes(const QList<qint32>& codigos) {
    QStringList nomes;
    for (qint32 codigo : codigos)
        nomes << QString::number(codigo);
    if (nomes.size() == 1)
        return QStringLiteral("Atenção! Almoxarifado %1 não encontrado para a empresa selecionada.")
            .arg(nomes.first());
    // The list must hold at least one code, because takeLast needs an element; prepara calls this
    // only when some are missing. Codes 7, 8 and 9 read "7, 8 e 9".
    const QString ultimo = nomes.takeLast();
    return QStringLiteral(
               "Atenção! Almoxarifados %1 e %2 não encontrados para a empresa selecionada.")
        .arg(nomes.join(QStringLiteral(", ")), ultimo);
}

void RelatorioBalanco::prepara(const FiltrosBalanco& f) {
    // A value comes back only for a refused period, and naDataFinal tells which of the two dates
    // gets the focus.
    if (const auto periodo = session::VerificaPeriodo(f.dataInicial, f.dataFinal))
        throw FiltroRecusado(periodo->mensagem, periodo->naDataFinal ? CampoBalanco::DataFinal
                                                                     : CampoBalanco::DataInicial);

    // Cleared before the call, so a line that throws leaves this empty and not with the codes of
    // the run before.
    almoxarifado_.clear();
    almoxarifado_ = gravaAlmoxarifados(f.almoxarifados);
    if (almoxarifado_.trimmed().isEmpty())
        throw FiltroRecusado(QString::fromUtf8(kAlmoxarifadoObrigatorio),
                             CampoBalanco::Almoxarifado);
    almoxarifado_.chop(1); // the final ","

    // A code of another company, an inactive or unknown location would give a
    // balance sheet without its stock line while the header names it.
    QList<qint32> codigos;
    // This second conversion cannot throw: gravaAlmoxarifados has already converted the same
    // lines.
    for (const QString& linha : f.almoxarifados)
        if (!linha.isEmpty())
            codigos << codigoDaLinha(linha);
    const QList<qint32> inexistentes = almoxarifadosInexistentes(codigos, f.codigoEmpresa);
    if (!inexistentes.isEmpty())
        throw FiltroRecusado(mensagemAlmoxarifadosInexistentes(inexistentes),
                             CampoBalanco::Almoxarifado);

    // All checks have passed. filtros_ changes together with the bound parameters, so the
    // documents window asks with the filters that the rows came from.
    query_.close();
    filtros_ = f;
    vinculaFiltros(query_, f);
    query_.open();

    // The flag is kept in two places, the header's data and the check box on the page, and both
    // must follow the filter just bound.
    layout_.cabecalho().ocultarSaldoZero = f.ocultarSaldoZero;
    ppReport()
        .element<report::CheckBox>(QStringLiteral("myCheckBoxSaldoZero"))
        ->setChecked(f.ocultarSaldoZero);
}

bool RelatorioBalanco::imprime(QWidget* parent) {
    return report::PrinterDevice::print(ppReport(), parent);
}

void RelatorioBalanco::gravaPlanilha(const QString& path) {
    gravaPlanilhaBalanco(pipeline_, layout_.cabecalhoPreenchido(), path);
}

report::PdfResult RelatorioBalanco::imprimePdf(const QString& path, const QDateTime& emissao,
                                               const std::function<void(int)>& pagina) {
    report::ReportGenerator generator(ppReport(), emissao);
    return report::PdfDevice::write(generator, path, pagina);
}

} // namespace zelto::balanco
