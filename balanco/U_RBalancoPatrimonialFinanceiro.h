#pragma once
// The balance sheet's report form, "Balanço Patrimonial (Financeiro)": the
// local company, the company, the issue period, the base date, the stock
// locations and the hide-zero box; "&Visualiza" shows the report in the
// preview window, "&Imprime" sends it to the printer and "E&xportar" writes
// it as a spreadsheet or a PDF file. The run itself (checks, IN-list,
// statement, devices) is RelatorioBalanco's.
#include "RelatorioBalanco.h"

#include "forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace zelto::ui {
class MaskedDateEdit;
}

namespace zelto::balanco {

class TF_RBalancoPatrimonialFinanceiro : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RBalancoPatrimonialFinanceiro(QWidget* parent = nullptr);
    ~TF_RBalancoPatrimonialFinanceiro() override;

    // The stock-location lookup: Open of F_PesquisaGlobal5 with (SQL,
    // ResultField, DefaultField, DefaultOperator, word search, OrderField);
    // null when the user cancels.
    using Pesquisa = std::function<Variant(const QString& sql, int resultField, int defaultField,
                                           int defaultOperator, const QString& orderField)>;
    void setPesquisa(Pesquisa pesquisa) { pesquisa_ = std::move(pesquisa); }
    // Shows the report until the user closes it: the printing base form's
    // Preview (a new preview window, released afterwards) unless replaced.
    using Visualizacao = std::function<void(report::Report& report, QWidget* owner)>;
    void setVisualizacao(Visualizacao v) { visualizacao_ = std::move(v); }

    // The stock-location lookup's statement for a company key (0: no filter).
    static QString sqlPesquisaAlmoxarifado(double codigoEmpresa);

    // Handlers. Both report buttons reach B_VisualizaClick through the base
    // form's guard; the sender tells preview from print.
    void FormShow(QObject* sender) override;
    void Btn_PesquisaAlmoxarifadoClick(QObject* sender);
    void B_VisualizaClick(QObject* sender) override;
    void B_ImprimeClick(QObject* sender) override;
    // E&xportar: the same checks and statement as the report buttons, then
    // the export dialog: the balance sheet's spreadsheet or its PDF.
    void B_ExportarClick(QObject* sender) override;
    void ppReportBeforePrint(BalancoCabecalho& cabecalho);

    // The filters as the controls hold them (the dates may throw ui::InvalidDate).
    FiltrosBalanco filtros() const;
    // Keys of the company lists' current rows (0 when none is chosen).
    double chaveEmpresa() const;
    double chaveEmpresaLocal() const;
    // Selects the row of a key; false when the list has none.
    bool selecionaEmpresa(double codigo);
    bool selecionaEmpresaLocal(double codigo);

    // Almoxarifado: the chosen stock locations of the last run.
    const QString& Almoxarifado() const { return relatorio_.almoxarifado(); }
    RelatorioBalanco& relatorio() { return relatorio_; }
    db::Query& Qr_Relatorio() { return relatorio_.Qr_Relatorio(); }
    report::Report& ppReport() { return relatorio_.ppReport(); }

    // Controls, in tab order.
    QComboBox* cbxEmpresaLocal = nullptr;
    QComboBox* cbxEmpresa = nullptr;
    ui::MaskedDateEdit* Edt_DataInicio = nullptr;
    ui::MaskedDateEdit* Edt_DataFim = nullptr;
    ui::MaskedDateEdit* Edt_DataBase = nullptr;
    QPlainTextEdit* MAlmoxarifado = nullptr;
    QCheckBox* ChkBxOcultarSaldoZero = nullptr;
    QToolButton* Btn_PesquisaAlmoxarifado = nullptr;

    // The company lists' queries.
    db::Query Q_Empresa;
    db::Query Q_EmpresaLocal;

protected:
    void retranslateUi() override;

private:
    void buildControls();
    // The report buttons' and the export's run up to the open statement.
    void prepara();
    static void fillList(QComboBox* list, db::Query& query);

    QLabel* lblEmpresaLocal = nullptr;
    QLabel* lblEmpresa = nullptr;
    QLabel* lblPeriodo = nullptr;
    QLabel* lblPeriodoA = nullptr;
    QLabel* lblDataBase = nullptr;
    QLabel* lblAlmoxarifado = nullptr;

    RelatorioBalanco relatorio_;
    Pesquisa pesquisa_;
    Visualizacao visualizacao_;
};

// The form of the latest call of the export.
extern TF_RBalancoPatrimonialFinanceiro* F_RBalancoPatrimonialFinanceiro;

} // namespace zelto::balanco
