#pragma once
// The printed balance sheet: the report `ppReport` over the lines of
// `Qr_Relatorio`, with its page header (logo, title, filters), one detail line
// per row with the group subtotal on the group's last row, the grand-group
// totals, the "RESULTADO DO BALANÇO" bar and the page footer.
//
// Element names are the suite's; those it gives no name to are called
// ppDBText2 (grand-group caption), ppLine1 (grand-group footer rule),
// ppLabel10 ("RESULTADO DO BALANÇO"), ppLine5 (page footer rule), ppLabel1
// (vendor caption), ppLabel2 ("Emissão:"), ppSystemVariable1 (date-time),
// ppLabel5 ("Página:") and ppSystemVariable2 (page number).
#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

namespace zelto::balanco {

// What the report form hands the layout before every run.
struct BalancoCabecalho {
    QString empresaLocal; // razao_social of the local-company list's current row
    QString empresa;      // razao_social of the company list's current row
    QString dataInicial;  // the three date edits' texts, as they display them
    QString dataFinal;
    QString dataBase;
    QString almoxarifados;         // chosen stock locations, codes joined by ","
    QString nomeUsuario;           // UsuarioConectado
    bool ocultarSaldoZero = false; // state of myCheckBoxSaldoZero
};

class BalancoLayout {
public:
    // The vendor caption at the left of the page footer.
    static constexpr const char* kVendorCaption = "Zelto";
    static constexpr const char* kAmountFormat = "#,0.00;(#,0.00)";

    BalancoLayout();
    BalancoLayout(const BalancoLayout&) = delete;
    BalancoLayout& operator=(const BalancoLayout&) = delete;

    report::Report& ppReport() { return report_; }
    // ppBDEPipeline: the rows of the lines query, read once, front to back.
    void setPipeline(report::DataPipeline* pipeline) { report_.setPipeline(pipeline); }

    BalancoCabecalho& cabecalho() { return cabecalho_; }
    // Runs at the start of every before-print, to refresh cabecalho() from the form.
    void setPreenchimento(std::function<void(BalancoCabecalho&)> fill) { fill_ = std::move(fill); }
    // The header as the next run would print it (the fill applied to a copy).
    BalancoCabecalho cabecalhoPreenchido() const {
        BalancoCabecalho c = cabecalho_;
        if (fill_)
            fill_(c);
        return c;
    }
    // LogotipoEmpresa: loaded at most once while the layout lives, when the
    // image is visible; a failure (an exception or a null image) leaves it empty.
    void setLogotipo(std::function<QImage()> loader) { logoLoader_ = std::move(loader); }
    bool logotipoCarregado() const { return logoLoaded_; }

private:
    void build();
    void beforePrint();
    void detailBeforePrint(const report::Row& row);

    report::Report report_;
    BalancoCabecalho cabecalho_;
    std::function<void(BalancoCabecalho&)> fill_;
    std::function<QImage()> logoLoader_;
    bool logoLoaded_ = false;
};

// Headless output: the balance sheet of `lines` straight into a PDF file,
// through the same engine and layout as the screen.
report::PdfResult renderBalancoPdf(report::DataPipeline& lines, const BalancoCabecalho& cabecalho,
                                   const QString& path,
                                   const QDateTime& emissao = QDateTime::currentDateTime(),
                                   const QImage& logotipo = QImage(),
                                   const QLocale& locale = QLocale::system());

} // namespace zelto::balanco
