#pragma once
// One run of the financial balance sheet, the same for the report form, the
// batch program and the tests: check the period and the stock locations,
// write the chosen locations into the IN-list of key 1, bind the six
// parameters of Qr_Relatorio and open it, then hand the report (the lines read
// by the pipeline into BalancoLayout) to a device: the screen (the caller's
// preview window shows ppReport()), the printer or a PDF file.
#include "BalancoLayout.h"

#include "LinhasBalanco.h"

#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/report/QueryPipeline.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QWidget;

namespace zelto::balanco {

// The filters as the form's controls hold them.
// The statements of the company lists, the form's and the batch's: the
// companies the user may see, in code order, and the same after a first row
// 0, " <Todas>", for the local company.
QString sqlEmpresa();
QString sqlEmpresaLocal();

struct FiltrosBalanco {
    double codigoEmpresa = 0;      // key of cbxEmpresa
    double codigoEmpresaLocal = 0; // key of cbxEmpresaLocal; 0 is " <Todas>"
    DateTime dataInicial{DateTime::kEmptyEdit};
    DateTime dataFinal{DateTime::kEmptyEdit};
    DateTime dataBase{DateTime::kEmptyEdit}; // an empty base date is bound as it is
    QStringList almoxarifados;               // the lines of MAlmoxarifado, one code each
    bool ocultarSaldoZero = false;           // ChkBxOcultarSaldoZero
};

// Binds the six parameters of the lines statement, which its documents'
// statements share: the companies, the three dates and hide-zero.
void vinculaFiltros(db::Query& q, const FiltrosBalanco& f);

// The filter a refused check sends the user back to.
enum class CampoBalanco { DataInicial, DataFinal, Almoxarifado };

// A check of the run that does not hold: the warning the user reads, word for
// word, and the filter to correct. The report form shows it in a message box
// and moves the focus; the batch prints it and exits 1.
class FiltroRecusado : public std::runtime_error {
public:
    FiltroRecusado(const QString& mensagem, CampoBalanco campo);
    const QString& mensagem() const { return mensagem_; }
    CampoBalanco campo() const { return campo_; }

private:
    QString mensagem_;
    CampoBalanco campo_;
};

// A line of the stock-location list that is not a whole number.
class ErroConversao : public std::runtime_error {
public:
    explicit ErroConversao(const QString& linha);
};

class RelatorioBalanco {
public:
    static constexpr const char* kAlmoxarifadoObrigatorio =
        "Atenção! O Almoxarifado deve ser informado!.";

    // The warning for chosen codes that are not active stock locations of the
    // company (of the companies the user may see, for key 0), e.g.
    // "Atenção! Almoxarifado 99 não encontrado para a empresa selecionada.";
    // several codes are named in one plural sentence.
    static QString mensagemAlmoxarifadosInexistentes(const QList<qint32>& codigos);
    // The codes among `codigos` (in their order, each once) that are not
    // active stock locations of the company `codigoEmpresa`.
    static QList<qint32> almoxarifadosInexistentes(const QList<qint32>& codigos,
                                                   double codigoEmpresa);

    explicit RelatorioBalanco(const QString& databaseName = QStringLiteral("Data_Base"));
    RelatorioBalanco(const RelatorioBalanco&) = delete;
    RelatorioBalanco& operator=(const RelatorioBalanco&) = delete;

    // A line of the list as a 32-bit whole number: optional leading blanks, an
    // optional sign, digits and nothing else. Throws ErroConversao.
    static qint32 codigoDaLinha(const QString& linha);

    // Empties the IN-list of key 1 and writes every non-empty line into it, in
    // order; a line that is not a whole number throws after the lines above
    // it were written. Returns the lines taken, joined with "," (their own
    // text, leading blanks included).
    static QString gravaAlmoxarifados(const QStringList& linhas);

    // The report buttons' run up to the open statement: the period check,
    // the IN-list and Almoxarifado, the stock-location checks (at least one,
    // and every one an active location of the company), the six parameters,
    // Open, and the report's hide-zero check box. A failed check throws
    // FiltroRecusado before the statement is opened; a line that is no whole
    // number throws ErroConversao. Nothing is shown here.
    void prepara(const FiltrosBalanco& filtros);

    // The chosen stock locations of the last run, codes joined with ",".
    const QString& almoxarifado() const { return almoxarifado_; }
    // The filters of the last run (the documents behind its lines use them).
    const FiltrosBalanco& filtros() const { return filtros_; }

    db::Query& Qr_Relatorio() { return query_; }
    // The lines as the report reads them.
    report::DataPipeline& linhas() { return pipeline_; }
    BalancoLayout& layout() { return layout_; }
    report::Report& ppReport() { return layout_.ppReport(); }

    // The report's before-print step (ppReportBeforePrint): fills the header.
    void setAntesDeImprimir(std::function<void(BalancoCabecalho&)> fill) {
        layout_.setPreenchimento(std::move(fill));
    }

    // Devices. The report reads the rows of the open statement once.
    // Printer: the print dialog, then the printer; false when cancelled.
    bool imprime(QWidget* parent = nullptr);
    // The spreadsheet of the balance sheet (PlanilhaBalanco) at `path`, with
    // the header the report would print; throws xlsx::XlsxError.
    void gravaPlanilha(const QString& path);
    // PDF file, written as the pages come; `pagina` hears of every page written.
    report::PdfResult imprimePdf(const QString& path,
                                 const QDateTime& emissao = QDateTime::currentDateTime(),
                                 const std::function<void(int pagina)>& pagina = {});

private:
    db::Query query_;
    report::QueryPipeline pipeline_;
    BalancoLayout layout_;
    QString almoxarifado_;
    FiltrosBalanco filtros_;
};

} // namespace zelto::balanco
