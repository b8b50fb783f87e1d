#pragma once
// The balance sheet's report form, "Balanço Patrimonial (Financeiro)": the
// local company, the company, the issue period, the base date, the stock
// locations and the hide-zero box; "&Visualiza" shows the report in the
// preview window and "&Imprime" sends it to the printer. The run itself
// (checks, IN-list, statement, devices) is RelatorioBalanco's.
#include "RelatorioBalanco.h"

#include "platform/db/Query.h"
#include "platform/db/Variant.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QAbstractButton;

namespace zelto::ui {
class MaskedDateEdit;
}

namespace zelto::balanco {

class TF_RBalancoPatrimonialFinanceiro : public QDialog {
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
    // The preview window's Execute: shows the report until the user closes it.
    using Visualizacao = std::function<void(report::Report& report, QWidget* owner)>;
    void setVisualizacao(Visualizacao v) { visualizacao_ = std::move(v); }

    // The statements of Q_Empresa and Q_EmpresaLocal.
    static QString sqlEmpresa();
    static QString sqlEmpresaLocal();
    // The stock-location lookup's statement for a company key (0: no filter).
    static QString sqlPesquisaAlmoxarifado(double codigoEmpresa);

    // Handlers.
    void FormShow(QObject* sender);
    void Btn_PesquisaAlmoxarifadoClick(QObject* sender);
    void B_VisualizaClick(QObject* sender);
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
    // The report buttons; the sender of B_VisualizaClick tells them apart.
    QAbstractButton* B_Visualiza = nullptr;
    QAbstractButton* B_Imprime = nullptr;

    // The company lists' queries.
    db::Query Q_Empresa;
    db::Query Q_EmpresaLocal;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    static void fillList(QComboBox* list, db::Query& query);

    RelatorioBalanco relatorio_;
    Pesquisa pesquisa_;
    Visualizacao visualizacao_;
};

// The form of the latest call of the export.
extern TF_RBalancoPatrimonialFinanceiro* F_RBalancoPatrimonialFinanceiro;

} // namespace zelto::balanco
