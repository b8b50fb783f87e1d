#include "RelatorioBalanco.h"

#include "session/U_ZELTO.h"

#include "platform/report/PdfDevice.h"
#include "platform/report/PrinterDevice.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

#include <QWidget>
#include <limits>

namespace zelto::balanco {

namespace {
constexpr qint32 kChaveAlmoxarifados = 1; // the IN-list key of the chosen stock locations
}

ErroConversao::ErroConversao(const QString& linha)
    : std::runtime_error(
          QStringLiteral("'%1' não é um valor inteiro válido.").arg(linha).toStdString()) {}

RelatorioBalanco::RelatorioBalanco(const QString& databaseName)
    : query_(databaseName), pipeline_(query_) {
    query_.setSql(qrRelatorioSql());
    layout_.setPipeline(&pipeline_);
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
    if (i == linha.size())
        throw ErroConversao(linha);
    qint64 valor = 0;
    for (; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ErroConversao(linha);
        valor = valor * 10 + (c.unicode() - '0');
        if (valor > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw ErroConversao(linha);
    }
    if (negativo)
        valor = -valor;
    if (valor > std::numeric_limits<qint32>::max() || valor < std::numeric_limits<qint32>::min())
        throw ErroConversao(linha);
    return qint32(valor);
}

QString RelatorioBalanco::gravaAlmoxarifados(const QStringList& linhas) {
    session::LimpaClausulaIn(kChaveAlmoxarifados);
    QString juntos;
    for (const QString& linha : linhas) {
        if (linha.isEmpty())
            continue;
        session::InsereClausulaIn(kChaveAlmoxarifados, Variant::fromInteger(codigoDaLinha(linha)));
        juntos += linha + QLatin1Char(',');
    }
    return juntos;
}

void RelatorioBalanco::prepara(const FiltrosBalanco& f, const ControlesBalanco& c) {
    if (!session::ValidaPeriodo(c.dataInicio, c.dataFim, f.dataInicial, f.dataFinal))
        ui::abortSilently();

    almoxarifado_.clear();
    almoxarifado_ = gravaAlmoxarifados(f.almoxarifados);
    if (almoxarifado_.trimmed().isEmpty()) {
        ui::showWarning(c.almoxarifado ? c.almoxarifado->window() : nullptr,
                        QString::fromUtf8(kAlmoxarifadoObrigatorio));
        if (c.almoxarifado)
            c.almoxarifado->setFocus();
        ui::abortSilently();
    }
    almoxarifado_.chop(1); // the final ","

    query_.close();
    filtros_ = f;
    query_.setFloat(QStringLiteral("CODIGO_EMPRESA"), f.codigoEmpresa);
    query_.setDateTime(QStringLiteral("DATA_INICIAL"), f.dataInicial);
    query_.setDateTime(QStringLiteral("DATA_FINAL"), f.dataFinal);
    query_.setDateTime(QStringLiteral("DATA_BASE"), f.dataBase);
    query_.setFloat(QStringLiteral("CODIGO_EMPRESA_LOCAL"), f.codigoEmpresaLocal);
    query_.setInteger(QStringLiteral("ocultar_saldo_zero"), f.ocultarSaldoZero ? 1 : 0);
    query_.open();

    layout_.cabecalho().ocultarSaldoZero = f.ocultarSaldoZero;
    ppReport()
        .element<report::CheckBox>(QStringLiteral("myCheckBoxSaldoZero"))
        ->setChecked(f.ocultarSaldoZero);
}

bool RelatorioBalanco::imprime(QWidget* parent) {
    return report::PrinterDevice::print(ppReport(), parent);
}

report::PdfResult RelatorioBalanco::imprimePdf(const QString& path, const QDateTime& emissao,
                                               const std::function<void(int)>& pagina) {
    report::ReportGenerator generator(ppReport(), emissao);
    return report::PdfDevice::write(generator, path, pagina);
}

} // namespace zelto::balanco
